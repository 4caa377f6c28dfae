// Help topics: a topic reference is "<help file>::<topic page>", the form the
// help helpers build from the install path and the topic table.
#pragma once

#include <string>

// What a topic reference opens: the page in the help folder beside the help
// file (the help file's name without ".chm") when that page exists, else the
// help file itself. Backslashes count as folder separators; a topic that
// climbs out of the help folder ("..") is not looked for. A text without
// "::" is returned as it is.
std::string ResolveHelpTopic(const std::string& reference);

// Opens what ResolveHelpTopic names, through OpenSafely; a refusal or a
// failure is reported on standard error, never to the caller.
void OpenHelpTopicReference(const std::string& reference);
