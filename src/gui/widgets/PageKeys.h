#pragma once

class QTabWidget;

namespace zt {

// Ctrl+Tab and Ctrl+Shift+Tab anywhere in the window of `pages` show its next and previous page (wrapping round,
// passing over disabled pages), wherever the focus is: in a grid, a text box or a page of an inner tab widget.
// The keys are the window's own: they do nothing while a dialog of the window is in front.
void switchPagesWithCtrlTab(QTabWidget* pages);

} // namespace zt
