#pragma once

#include <QByteArrayView>
#include <QString>

namespace Utf8 {

/// Decodes UTF-8, turning every maximal invalid subsequence into one U+FFFD (the WHATWG decoder's rule). A byte
/// order mark is kept as U+FEFF: the relay passes the stream's text on as it came.
QString decodeLossy(QByteArrayView bytes);

} // namespace Utf8
