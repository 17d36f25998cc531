#pragma once

class CommandRegistry;
class EventSink;
class RecordingDownloader;

/// "download_recording" {url, fileName, downloadId} → {path, fileName} once the file is saved in the Downloads
/// folder, with "download:progress" {downloadId, received, total} events on the way (total null when unknown).
/// Errors are the downloader's texts.
namespace DownloadCommands {
inline constexpr char progressEvent[] = "download:progress";
void registerCommands(CommandRegistry& registry, RecordingDownloader& downloader, EventSink& events);
} // namespace DownloadCommands
