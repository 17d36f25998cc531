#pragma once

#include <QObject>

// The class lives in a header so moc never reads the test bodies, whose raw string literals it cannot parse.
class TestRulesNotification : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blockCutter_data();
    void blockCutter();
    void blockCutter_boundsAPendingBlock();
    void parse_data();
    void parse();
};
