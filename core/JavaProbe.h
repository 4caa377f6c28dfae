// Which Java runtime answers on this computer: the installation's own
// (<install path>/jre/bin/java), else the one found on the search path. The
// answers are kept as the AddIn settings "DedicatedJava" and "Java".
#pragma once

#include <string>

namespace core {

// Runs "<executable> -version"; true when it printed anything within the
// capture's time-out.
bool ProbeJava(const std::string& executable);
// "java" in the first absolute PATH entry that holds it as an executable
// file; empty when none does. Relative entries (the working folder) are
// never searched.
std::string FindJavaOnPath();
// The start-up probe: writes "DedicatedJava" and "Java".
void RunJavaProbe(const std::u16string& installPath);

}  // namespace core
