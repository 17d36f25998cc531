#include "updater/SemVer.h"

#include <QRegularExpression>

namespace {

std::optional<quint64> numericPart(const QString& part)
{
    // No leading zeros, no signs: "01" is not a version number.
    if (part.isEmpty() || (part.size() > 1 && part.startsWith(QLatin1Char('0'))))
        return std::nullopt;
    for (const QChar c : part)
        if (!c.isDigit() || c.unicode() > 127)
            return std::nullopt;
    bool ok = false;
    const quint64 value = part.toULongLong(&ok);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

bool isNumeric(const QString& identifier)
{
    for (const QChar c : identifier)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !identifier.isEmpty();
}

} // namespace

std::optional<SemVer> SemVer::parse(const QString& text)
{
    QString rest = text.trimmed();
    if (rest.startsWith(QLatin1Char('v')))
        rest.remove(0, 1);
    if (const qsizetype plus = rest.indexOf(QLatin1Char('+')); plus >= 0) {
        static const QRegularExpression build(QStringLiteral("^[0-9A-Za-z-]+(\\.[0-9A-Za-z-]+)*$"));
        if (!build.match(rest.mid(plus + 1)).hasMatch())
            return std::nullopt;
        rest.truncate(plus);
    }
    SemVer v;
    if (const qsizetype dash = rest.indexOf(QLatin1Char('-')); dash >= 0) {
        static const QRegularExpression identifier(QStringLiteral("^[0-9A-Za-z-]+$"));
        v.preRelease = rest.mid(dash + 1).split(QLatin1Char('.'));
        for (const QString& id : v.preRelease) {
            if (!identifier.match(id).hasMatch())
                return std::nullopt;
            if (isNumeric(id) && !numericPart(id))
                return std::nullopt;
        }
        rest.truncate(dash);
    }
    const QStringList core = rest.split(QLatin1Char('.'));
    if (core.size() != 3)
        return std::nullopt;
    const auto major = numericPart(core[0]);
    const auto minor = numericPart(core[1]);
    const auto patch = numericPart(core[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;
    return v;
}

int SemVer::compare(const SemVer& a, const SemVer& b)
{
    for (const auto& [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}}) {
        if (x != y)
            return x < y ? -1 : 1;
    }
    // A pre-release comes before its release.
    if (a.preRelease.isEmpty() || b.preRelease.isEmpty())
        return a.preRelease.isEmpty() == b.preRelease.isEmpty() ? 0 : (a.preRelease.isEmpty() ? 1 : -1);
    const qsizetype n = std::min(a.preRelease.size(), b.preRelease.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString& x = a.preRelease[i];
        const QString& y = b.preRelease[i];
        const bool xNum = isNumeric(x);
        const bool yNum = isNumeric(y);
        if (xNum && yNum) {
            const quint64 xv = x.toULongLong();
            const quint64 yv = y.toULongLong();
            if (xv != yv)
                return xv < yv ? -1 : 1;
        } else if (xNum != yNum) {
            return xNum ? -1 : 1; // numeric identifiers sort before alphanumeric ones
        } else if (const int c = QString::compare(x, y, Qt::CaseSensitive); c != 0) {
            return c < 0 ? -1 : 1;
        }
    }
    if (a.preRelease.size() == b.preRelease.size())
        return 0;
    return a.preRelease.size() < b.preRelease.size() ? -1 : 1;
}
