/*
 * Declares a Qt Test class with two data-driven tests, each paired with its _data row provider.
 */
#pragma once

#include <QObject>

class TestRulesUpdates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionOrder_data();
    void versionOrder();
    void manifest_data();
    void manifest();
};
