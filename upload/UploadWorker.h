// The upload's worker thread: the start request, the file's preparation
// and the parts, each step ending the upload through ReportUploadResult.
#pragma once

#include <string>

class CStatViewDlg;

// Runs the whole upload on the dialog's session; returns the status.
int UploadThreadProc(CStatViewDlg* dialog);

// Ends the upload with a status (0 keeps the session's): the statuses of a
// broken transfer become 14 and close the dialog, a cancel closes it, any
// other status posts its notice and then "done" or "failed" (or, once the
// user has pressed Abort, "close"). code: the code text of status 12;
// message: a notice of its own in place of the status's. Returns the status.
int ReportUploadResult(CStatViewDlg& dialog, int status, const std::string& code = "",
                       const std::u16string& message = u"");
