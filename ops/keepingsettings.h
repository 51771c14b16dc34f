#pragma once

#include "ops/keepingplan.h"

// The numbers of the keeping plan, from user_config.ini, section "Conservation":
//   JoursToutes=14      every copy of the last days
//   MoisHebdomadaire=3  then one a week, for as many months
//   AnsMensuelle=2      then one a month, for as many years
//   AnnuelleAuDela=1    then one a year (0: none beyond)
// A key that is absent, not a number or out of range keeps the program's default: a slip in
// the file must never make the plan throw copies away.
namespace keepingsettings {

keepingplan::Settings saved();

} // namespace keepingsettings
