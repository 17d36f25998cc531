#pragma once

#include "updater/InstallKind.h"

class CommandRegistry;
class EventSink;
class Updater;

/// The update facility for the page (main window only, by the capability table):
///   "updater|check" → {rid, version, currentVersion, date, body, installKind} or null when up to date; installKind
///       is "package" when a package manager updates this program (the three commands below then refuse), else "self";
///   "updater|download" {rid} → null once the payload is downloaded and its signature verified, with the events
///       "updater:download" {rid, event: "Started"|"Progress"|"Finished", data} on the way;
///   "updater|install" {rid} → null once the new program is in place (the page then restarts the process);
///   "updater|download_and_install" {rid} → both;
///   "resources|close" {rid} → null; forgets an update handle.
namespace UpdaterCommands {
inline constexpr char downloadEvent[] = "updater:download";
void registerCommands(CommandRegistry& registry, Updater& updater, EventSink& events,
                      InstallKind installKind = InstallKind::SelfUpdating);
} // namespace UpdaterCommands
