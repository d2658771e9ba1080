#pragma once
// The About window (Help menu): the splash picture above the About text,
// with the configuration folder in use as its last line.
#include <QDialog>

#include <functional>
#include <memory>

class QWidget;

// Builds the About window: caption "About " + versionText, width of the
// picture (times scale), height of the picture plus extraHeight.
std::unique_ptr<QDialog> CreateAboutWindow(QWidget* owner, double scale, int extraHeight,
                                           const QString& versionText,
                                           const QString& configFolder);

// Shows the About window modally, centred on the screen, and frees it.
void ShowAbout(QWidget* owner, double scale, int extraHeight, const QString& versionText,
               const QString& configFolder);

// When set, ShowAbout hands the window to this instead of running it
// modally (window tests look at it and return).
extern std::function<void(QDialog&)> AboutExecHook;

// The text of an embedded HTML resource (e.g. "texts/ABOUT.html"); empty
// when absent.
QString EmbeddedHtml(const char* name);
