#pragma once

#include <memory>
#include <string>

class QTranslator;
class TFrameWindow;
struct TModule;

// The application object: its name, its module, its main window and the
// message loop. One exists at a time.
class TApplication {
public:
    explicit TApplication(const TModule& module, const char* name = nullptr);
    virtual ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Initialises the instance, runs the message loop until the main window
    // is gone and ends the process with the loop's status.
    int Run();
    // Calls InitMainWindow, then creates and shows the main window.
    void InitInstance();
    // Called once the loop has ended, before the process ends with the
    // status it returns.
    virtual int TermInstance(int status) { return status; }

    // The application owns its main window; closing it ends the loop.
    void SetMainWindow(TFrameWindow* window);
    TFrameWindow* GetMainWindow() const { return MainWindow.get(); }
    const char* GetName() const { return Name.c_str(); }
    const TModule* GetModule() const { return &Module; }

protected:
    virtual void InitMainWindow() = 0;

private:
    const TModule& Module;
    std::string Name;
    // The toolkit's own texts (system menus, standard buttons) in Italian,
    // like the program's.
    std::unique_ptr<QTranslator> ToolkitTexts;
    std::unique_ptr<TFrameWindow> MainWindow;
};

TApplication* GetApplicationObject();
