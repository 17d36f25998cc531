#pragma once

class CommandRegistry;
class KeyValueStore;

/// "store|<operation>": the key-value store facility. Every operation takes `path`, a file name in the app data
/// dir; get/set/has/delete take `key`, set takes `value`.
namespace StoreCommands {
void registerCommands(CommandRegistry& registry, KeyValueStore& store);
}
