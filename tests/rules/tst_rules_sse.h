#pragma once

#include <QObject>

// The class lives in a header so moc never reads the test bodies.
class TestRulesSse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldParsing_data();
    void fieldParsing();
    void messageJson_keyOrderAndEscapes();
    void utf8Decoding_data();
    void utf8Decoding();
    void parserBounds();
};
