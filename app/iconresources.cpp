/*
 * A function-local static makes the registration run only once.
 */
#include "app/iconresources.h"

#include <QtGlobal>

void initialiseIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(done);
}
