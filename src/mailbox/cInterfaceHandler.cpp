/*
 * Gives each handler its own m_self; a shared one would point a copy's trackers at the original.
 */
#include "cInterfaceHandler.h"

cInterfaceHandler::cInterfaceHandler() : m_self(std::make_shared<cInterfaceHandler *const>(this)) {}

cInterfaceHandler::cInterfaceHandler(const cInterfaceHandler &)
    : m_self(std::make_shared<cInterfaceHandler *const>(this))
{
}

cInterfaceHandler::~cInterfaceHandler() = default;
