#pragma once

#include <QString>

// The letter a network's mark shows when there is no logo: the first character as people see it
// (a letter with its combining marks) of the trimmed name, in upper case; "K" for a blank name.
QString kelmarNetworkInitial(const QString &name);
