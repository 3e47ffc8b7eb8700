#include "StoreOpenProblem.h"

#include <sqlite3.h>

StoreOpenProblem::Reason StoreOpenProblem::reasonForResultCode(int resultCode)
{
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Reason::locked;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return Reason::unreadable;
    case SQLITE_READONLY:
        return Reason::readOnly;
    case SQLITE_FULL:
        return Reason::diskFull;
    default:
        return Reason::other;
    }
}
