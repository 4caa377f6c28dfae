// The installation's files a published course cannot do without: the
// lesson player and the Flash player emulator it plays the slides in.
// Publishing checks them before it converts,
// so that a broken installation is told, not a course that cannot play.
#pragma once

#include <string>
#include <vector>

// The missing ones, as paths relative to the installation folder
// ("Fenwright/lessonplayer/ruffle.js"); a pattern stands for a file the
// emulator names by its build ("core.ruffle.*.js", "*.wasm.js").
std::vector<std::u16string> MissingPlayerFiles(const std::u16string& installPath);

// The message that names the missing files and the way to mend the
// installation; empty when nothing is missing.
std::u16string MissingPlayerFilesMessage(const std::u16string& installPath);
