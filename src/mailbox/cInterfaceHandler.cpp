#include "cInterfaceHandler.h"

cInterfaceHandler::~cInterfaceHandler() = default;
