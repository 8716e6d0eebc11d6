/*
 * Hands the private receiver its owner, so that every library event reaches this object's signals.
 */
#include "CCallbackEventHandler.h"

namespace lulib {

CCallbackEventHandler::CCallbackEventHandler(QObject* parent)
    : QObject(parent)
    , m_privateHandler(this)
{
}

} // namespace lulib
