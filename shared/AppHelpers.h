// Services around the settings: the publish status that links a
// presentation to the folder it was last published to, help topics,
// opening web pages and documents for the user, the product's
// application-data folders and a plain text log file.
#pragma once

#include <cstdint>
#include <string>

// ---- publish status ----

// Stores "<last-write time as 16 hex digits>|<output folder>" for the
// presentation under "\PublishStatus" (the time part is empty when the
// presentation cannot be found).
void WritePublishStatus(const std::u16string& presentation, const std::u16string& outputFolder);
// 0: no usable entry, or no published start page; 1: the start page
// "<folder>/Presentation_Files/index.html" exists; 2: it exists and, with
// compareTime, the presentation still has the stored last-write time.
int ReadPublishStatus(const std::u16string& presentation, bool compareTime);
// Opens the published start page for the user; true when it was opened.
bool ViewPublishedPresentation(const std::u16string& presentation);
// A file's last-write time as the 64-bit count of 100 ns since 1601;
// false when the file cannot be found.
bool GetFileWriteTime(const std::u16string& path, uint64_t* fileTime);

// The value of up to 8 hex digits (an optional "0x" first; reading stops at
// the first other character).
uint32_t ParseHexNumber(const std::u16string& text);
uint32_t ParseHexNumber(const std::string& text);

// ---- help ----

constexpr int kHelpTopicCount = 26;
// The page name of a help topic, empty for an index out of range.
std::u16string HelpTopicPage(int index);
// "<install path>/FenwrightHelp.chm::\topic_files\<topic>" (the welcome page
// for an empty topic).
std::u16string HelpTopicReference(const std::u16string& topic);
// Opens the topic through the utility library's GoToHelpTopic; a missing
// library or export is passed over silently.
void OpenHelpTopic(const char16_t* topic);
void OpenHelpTopicByIndex(int index);

// ---- browser and documents ----

// Opens a web address (http, https, mailto) or an existing document for the
// user through the desktop's opener. The argument may be wrapped in double
// quotes and may be a "file://" address; a relative path is taken in the
// working folder. Never runs a program. True when it was opened.
bool OpenUrlInInternetExplorer(const std::u16string& argument, const std::u16string& workingFolder);
// The same for a path, after doubled separators became single ones.
bool ShellOpenPath(const std::u16string& path, const std::u16string& workingFolder);

// ---- application-data folders (none is created here) ----

std::u16string GetCommonAppDataFolder();  // <common data>/Vandrelite/Fenwright/4.0
std::u16string GetUserAppDataFolder();    // <user data>/Vandrelite/Fenwright/4.0
std::u16string GetFlashTrustFolder();     // <user data>/Macromedia/Flash Player/#Security/FlashPlayerTrust

// ---- log file ----

// Sets the log file (an empty path: no log); without append the file is
// emptied. With timeStamps every line begins with the local date and time.
void OpenLogFile(const std::u16string& path, bool append, bool timeStamps);
// Appends one line (8-bit text, ended by CR LF) when a log file is set.
void WriteLogLine(const std::u16string& text);
void WriteLogLine(const std::string& text);
