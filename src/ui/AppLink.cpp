/*
 * Holds the single AppLink, made on first use with every hook empty.
 */
#include "ui/AppLink.h"

AppLink &AppLink::get()
{
    static AppLink link;
    return link;
}
