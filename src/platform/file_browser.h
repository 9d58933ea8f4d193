// Showing a file in the desktop's file browser, the way a user would find it
// by hand: the browser opens on the file's folder (with the file selected
// where the platform can do that). The program does not wait for the
// browser.
//
// Any thread.
#pragma once

#include <string>

namespace av::platform {

// Answers whether a file browser could be started; the file need not exist
// for the folder to open.
bool ShowInFileBrowser(const std::string& file);

}  // namespace av::platform
