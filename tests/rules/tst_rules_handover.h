/*
 * Declares the frame-decoding test and registers its decode status for use as test data.
 */
#pragma once

#include "app/HandoverMessage.h"

#include <QObject>

Q_DECLARE_METATYPE(HandoverMessage::DecodeResult::Status)

class TestRulesHandover : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void frames_data();
    void frames();
};
