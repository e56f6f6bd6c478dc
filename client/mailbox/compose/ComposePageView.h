// What the compose window asks of the page view in its client area. The
// page view class (created by its run-time class name "CFaxView") derives
// from it; without it the window has an empty view and these calls do
// nothing.
#pragma once

class ComposePageView {
  public:
    virtual ~ComposePageView() = default;
    // 1 when the file is open and its first page shown, 0 otherwise.
    virtual int OpenFile(const char* path) = 0;
    virtual void CloseFile() = 0;
    // 0 when the user cancelled saving the page being edited.
    virtual int SaveIfModified() = 0;
};
