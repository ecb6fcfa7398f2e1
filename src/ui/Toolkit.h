#pragma once

// A small window toolkit: the application object, a form with its stored
// layout, self-sizing labels and flat speed buttons, and the screen. The
// objects here hold the state (captions, positions, sizes); a Backend draws
// them: the Win32 one for the program, a headless one for native tests.
// All sizes are pixels; positions of controls are client coordinates.

#include "ui/Dialogs.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ks::ui {

struct TSize {
    int cx = 0;
    int cy = 0;
};

struct TFont {
    std::string name = "MS Sans Serif";
    int height = -11; // negative: character height in pixels, as in LOGFONT
    bool bold = false;
    std::uint32_t color = 0; // Windows COLORREF (0x00BBGGRR)
};

inline constexpr std::uint32_t clBlack = 0x000000;

// A caption with each line break (CR LF, LF CR, a lone LF or a lone CR) made
// CR LF: the program writes "\n\r" for one break, which Windows' text drawing
// would show as two.
std::string NormalizeLineBreaks(const std::string& text);

// A button's caption as it shows without its access key's underline: each
// "&" marks the character after it, and "&&" shows one "&".
std::string WithoutAccessKey(const std::string& caption);

class TForm;
class TControl;

// What a platform must provide to show the toolkit's objects and the boxes.
// Calls come after the model changed; the backend reads the new state from
// the object. The application holds the one backend in use, from
// TApplication::Initialize to Terminate; the forms, controls and boxes ask it
// for it, so they live between those two calls (outside them they raise a
// logic error).
class Backend : public DialogHost {
public:
    // Pixels per inch of the primary display (96 is 100%).
    virtual int PixelsPerInch() = 0;
    // Full size of the primary display, taskbar included.
    virtual TSize ScreenSize() = 0;
    // Size of a caption's text in a font (each line break starts a new line).
    virtual TSize TextExtent(const TFont& font, const std::string& text) = 0;
    // Outer size of a form for its client size (frame and caption bar added),
    // at the form's pixel density.
    virtual TSize OuterSize(const TForm& form) = 0;

    virtual void FormCreated(TForm& form) = 0;
    virtual void FormDestroyed(TForm& form) = 0;
    virtual void FormMoved(TForm& form) = 0;
    // Closes a form that is on the screen, as its close box does: the main
    // form's closing ends the message loop.
    virtual void CloseForm(TForm& form) = 0;
    virtual void ControlCreated(TControl& control) = 0;
    virtual void ControlChanged(TControl& control) = 0;
    // The form was laid out again at another pixel density
    // (TForm::SetPixelsPerInch): its font, client size and every control's
    // place and size are new; where the window goes is the caller's.
    virtual void FormRescaled(TForm& form) = 0;

    // Shows the main form and runs the message loop until it is closed.
    virtual void Run(TForm& mainForm) = 0;
    // Lets the windows respond while an event handler runs, between the
    // file system's operations: they repaint, and a close asked for waits
    // for the handler's end (TForm::MayCloseNow); the buttons' clicks and
    // keys are dropped. Called often, so cheap while there is nothing to do.
    virtual void KeepResponding() = 0;

    // Whether the program runs with the administrator's rights.
    virtual bool RunningAsAdministrator() = 0;
    // Starts this program again, as administrator, in the working folder,
    // with `arguments` as its command line; false when it did not start
    // (the player said no to Windows' question, say).
    virtual bool StartAsAdministrator(const std::string& arguments) = 0;
    // Waits for the program started as administrator to end; its exit code,
    // or -1 when none was started.
    virtual int WaitForAdministrator() = 0;
};

class TControl {
public:
    TControl(TForm& owner, std::string name, int left, int top, int width, int height,
             std::string caption);
    virtual ~TControl() = default;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    const std::string& Name() const { return name_; }
    // The caption as it shows: NUL bytes as "?" (ui::VisibleText).
    const std::string& Caption() const { return caption_; }
    virtual void SetCaption(const std::string& caption);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    TForm& Owner() const { return owner_; }

    virtual bool IsButton() const { return false; }

    // Backend's handle for the control's window (opaque here).
    void* handle = nullptr;

protected:
    // Change the state only; NotifyChanged tells the backend. The caption
    // is kept as it shows (ui::VisibleText).
    void StoreCaption(const std::string& caption);
    void SetSize(int width, int height);
    void NotifyChanged();
    // Places the control as the form's scale places its stored layout; the
    // state only.
    virtual void Rescale();

private:
    friend class TForm;
    TForm& owner_;
    std::string name_;
    int left_, top_, width_, height_;
    // As the form's layout gives them, at 96 pixels per inch.
    int storedLeft_ = 0, storedTop_ = 0, storedWidth_ = 0, storedHeight_ = 0;
    std::string caption_;
};

// A label in the form's font and background colour, left-aligned, not
// word-wrapped, whose size follows its caption; its left and top stay put.
class TLabel : public TControl {
public:
    // The stored width and height give way to the caption's size at once.
    TLabel(TForm& owner, std::string name, int left, int top, int width, int height,
           std::string caption);
    void SetCaption(const std::string& caption) override;

protected:
    void Rescale() override;

private:
    TSize CaptionSize() const;
};

// A flat speed button: no frame until the pointer is over it, a transparent
// face, the caption centred. A "&" in the caption marks the next character as
// its access key (Alt and that key press it; "&&" shows one "&"). It takes
// the keyboard focus as a push button does: Tab reaches it, Space (on
// release) and Enter press it. A click counts when the mouse button is
// released over it; every press runs Click. A click while an event handler
// runs (another click's command, its boxes included) is dropped.
class TSpeedButton : public TControl {
public:
    using TControl::TControl;
    bool IsButton() const override { return true; }

    std::function<void()> OnClick;
    // Runs OnClick through Application.RunEvent, as a real click does.
    void Click();
};

// The stored layout of a form, in pixels at 96 pixels per inch.
struct TFormLayout {
    std::string caption;
    int left = 0;
    int top = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    std::uint32_t color = clBlack;
    TFont font;
    // The font's text height at 96 pixels per inch: the yardstick for
    // scaling the layout to another pixel density.
    int textHeight = 13;
};

// A fixed dialog-frame window (close box only; no resizing, no minimising).
class TForm {
public:
    explicit TForm(const TFormLayout& layout);
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    const std::string& Caption() const { return caption_; }
    int Left() const { return left_; }
    int Top() const { return top_; }
    // Outer size, frame and caption bar included.
    int Width() const;
    int Height() const;
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    void SetLeft(int left);
    void SetTop(int top);
    std::uint32_t Color() const { return color_; }
    const TFont& Font() const { return scaling_.font; }

    // The controls in the order the layout lists them.
    const std::vector<TControl*>& Controls() const { return controls_; }

    // Scales a stored (96 pixels-per-inch) size to the form's pixel density:
    // at another density the font height follows the density, and the
    // layout follows the font's new text height.
    int Scaled(int storedPixels) const;

    // The pixel density the form is laid out for: the display's when it is
    // made, then each one the backend moves it to.
    int PixelsPerInch() const { return pixelsPerInch_; }
    // Lays the form out again for another density, exactly as a form made
    // there is laid out: font, client size, controls (labels measure their
    // captions in the new font); then tells the backend (FormRescaled).
    void SetPixelsPerInch(int pixelsPerInch);
    // The client size the form's layout gives at a density, without laying
    // it out there.
    TSize ClientSizeAt(int pixelsPerInch) const;

    // The activation event: runs each time the form receives the focus.
    std::function<void()> OnActivate;
    // Called by the backend when the form becomes the active window.
    void Activate();
    // Closes the form, as its close box does.
    void Close();
    // Asked by the backend when the form is to close (its close box, Alt+F4,
    // WM_CLOSE, Close): true to close it now. While an event handler runs,
    // false: the form closes once the handler has ended, its last box
    // answered.
    bool MayCloseNow();

    void* handle = nullptr;

protected:
    template <class Control>
    Control& AddControl(std::string name, int left, int top, int width, int height,
                        std::string caption)
    {
        auto control = std::make_unique<Control>(*this, std::move(name), Scaled(left), Scaled(top),
                                                 Scaled(width), Scaled(height), std::move(caption));
        Control& result = *control;
        Store(result, left, top, width, height);
        controls_.push_back(control.get());
        owned_.push_back(std::move(control));
        ControlAdded(result);
        return result;
    }

private:
    // The font and the scale of the layout at a density.
    struct Scaling {
        TFont font;
        int numerator = 1;
        int denominator = 1;
        int Scaled(int storedPixels) const;
    };
    Scaling ScalingAt(int pixelsPerInch) const;

    // Tells the backend about a control just added.
    static void ControlAdded(TControl& control);
    static void Store(TControl& control, int left, int top, int width, int height);

    TFormLayout layout_; // as stored, at 96 pixels per inch
    std::string caption_;
    int left_, top_, clientWidth_, clientHeight_;
    std::uint32_t color_;
    int pixelsPerInch_ = 96;
    Scaling scaling_;
    std::vector<TControl*> controls_;
    std::vector<std::unique_ptr<TControl>> owned_;
};

class TApplication {
public:
    // Prepares the application with the platform's backend (not owned): it
    // shows every form and control, and the message, input and error boxes,
    // until Terminate.
    void Initialize(Backend& backend);
    // The backend in use; a logic error before Initialize or after Terminate.
    Backend& CurrentBackend() const;
    void SetTitle(const std::string& title) { title_ = title; }
    const std::string& Title() const { return title_; }

    // Creates a form; the first one created is the main form.
    template <class Form> void CreateForm(Form*& reference)
    {
        auto form = std::make_unique<Form>();
        reference = form.get();
        if (mainForm_ == nullptr)
            mainForm_ = form.get();
        forms_.push_back(std::move(form));
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and runs the message loop until it is closed.
    void Run();

    // Runs an event handler; an error that leaves it is shown in the error
    // box (with the full-stop rule) and the program goes on. With no backend
    // there is no box to show it in: a logic error leaves instead.
    void HandleEvent(const std::function<void()>& handler);

    // Runs one of the window's event handlers (a click, the form's
    // activation) through HandleEvent, one at a time: an event that comes
    // while one runs is dropped, so that no command starts inside another.
    // Meanwhile the file system's work lets the backend keep the windows
    // responding (Backend::KeepResponding), and a form asked to close closes
    // once the handler has ended.
    void RunEvent(const std::function<void()>& handler);
    // Whether one of them runs.
    bool InEvent() const { return inEvent_; }

    // Destroys the forms and lets go of the backend (the end of the run).
    void Terminate();

private:
    friend class TForm;
    // The file system's progress hook: the backend responds while an event
    // handler runs, and never inside its own response.
    static void KeepResponding();
    // A form asked to close while an event handler ran; one gone.
    void CloseAfterEvent(TForm& form);
    void FormGone(const TForm& form);

    Backend* backend_ = nullptr;
    bool inEvent_ = false;
    bool responding_ = false;
    std::vector<TForm*> toClose_;
    std::string title_;
    TForm* mainForm_ = nullptr;
    std::vector<std::unique_ptr<TForm>> forms_;
};

extern TApplication Application;

// The primary display.
struct TScreen {
    int Width() const;
    int Height() const;
};
extern TScreen Screen;

} // namespace ks::ui
