#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// A version in semantic versioning 2.0 form: MAJOR.MINOR.PATCH, an optional pre-release after "-" and optional
/// build metadata after "+" (ignored in comparisons). A leading "v" is tolerated, since release tags carry one.
struct SemVer
{
    quint64 major = 0;
    quint64 minor = 0;
    quint64 patch = 0;
    QStringList preRelease;

    static std::optional<SemVer> parse(const QString& text);

    /// Precedence as semantic versioning defines it: <0, 0 or >0.
    static int compare(const SemVer& a, const SemVer& b);
};
