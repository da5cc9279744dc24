/*
 * Makes both record operations fail for classes without a record.
 */
#include "engine/GngObject.h"

bool GngObject::read(GngObjectIO&)
{
    return false;
}

bool GngObject::write(GngObjectIO&)
{
    return false;
}
