#pragma once

#include <QString>

#include <variant>

/// One notification from the service's notification stream. All four fields are required strings.
struct NotificationEvent
{
    QString notificationId;
    QString type; ///< "meeting-starting", "post-call-analysis-ready", or a type this program does not know
    QString calendarEventId;
    QString title;

    static constexpr const char* meetingStarting = "meeting-starting";
    static constexpr const char* analysisReady = "post-call-analysis-ready";

    bool isKnownType() const;

    /// Parses one event's JSON text: an object (whitespace around it allowed, nothing else after it) with the four
    /// keys as strings; other keys are ignored, any key given twice is an error. On failure the parser's message:
    /// "missing field `title`", "duplicate field `type`", "invalid type: number, expected a string for `title`",
    /// or a syntax error with its position.
    static std::variant<NotificationEvent, QString> parse(QStringView json);
};
