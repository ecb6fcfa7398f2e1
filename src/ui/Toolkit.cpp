#include "ui/Toolkit.h"

#include "fs/Errors.h"
#include "fs/FileSystem.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace ks::ui {
namespace {

constexpr int kDesignPixelsPerInch = 96;

// a * numerator / denominator, rounded to the nearest integer (halves away
// from zero), as Windows' MulDiv does.
int MulDivRounded(int value, int numerator, int denominator)
{
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = denominator / 2;
    const std::int64_t rounded =
        (product >= 0 ? product + half : product - half) / static_cast<std::int64_t>(denominator);
    return static_cast<int>(rounded);
}

} // namespace

TApplication Application;
TScreen Screen;

std::string NormalizeLineBreaks(const std::string& text)
{
    std::string result;
    result.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            result += c;
            continue;
        }
        // A CR and an LF next to each other, in either order, are one break.
        const char partner = c == '\r' ? '\n' : '\r';
        if (i + 1 < text.size() && text[i + 1] == partner)
            ++i;
        result += "\r\n";
    }
    return result;
}

std::string WithoutAccessKey(const std::string& caption)
{
    std::string shown;
    shown.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

// ---- controls

TControl::TControl(TForm& owner, std::string name, int left, int top, int width, int height,
                   std::string caption)
    : owner_(owner), name_(std::move(name)), left_(left), top_(top), width_(width), height_(height),
      caption_(ui::VisibleText(caption))
{
}

void TControl::SetCaption(const std::string& caption)
{
    StoreCaption(caption);
    NotifyChanged();
}

void TControl::StoreCaption(const std::string& caption)
{
    caption_ = ui::VisibleText(caption);
}

void TControl::SetSize(int width, int height)
{
    width_ = width;
    height_ = height;
}

void TControl::Rescale()
{
    left_ = owner_.Scaled(storedLeft_);
    top_ = owner_.Scaled(storedTop_);
    width_ = owner_.Scaled(storedWidth_);
    height_ = owner_.Scaled(storedHeight_);
}

void TControl::NotifyChanged()
{
    Application.CurrentBackend().ControlChanged(*this);
}

TLabel::TLabel(TForm& owner, std::string name, int left, int top, int width, int height,
               std::string caption)
    : TControl(owner, std::move(name), left, top, width, height, std::move(caption))
{
    const TSize size = CaptionSize();
    SetSize(size.cx, size.cy);
}

TSize TLabel::CaptionSize() const
{
    // An empty caption still takes one line, as high as a line of text.
    const std::string& caption = Caption();
    return Application.CurrentBackend().TextExtent(Owner().Font(), caption.empty() ? " " : caption);
}

void TLabel::Rescale()
{
    TControl::Rescale();
    const TSize size = CaptionSize();
    SetSize(size.cx, size.cy);
}

void TLabel::SetCaption(const std::string& caption)
{
    StoreCaption(caption);
    const TSize size = CaptionSize();
    SetSize(size.cx, size.cy);
    NotifyChanged();
}

void TSpeedButton::Click()
{
    if (OnClick)
        Application.RunEvent(OnClick);
}

// ---- form

TForm::TForm(const TFormLayout& layout)
    : layout_(layout), caption_(ui::VisibleText(layout.caption)), left_(layout.left),
      top_(layout.top), clientWidth_(layout.clientWidth), clientHeight_(layout.clientHeight),
      color_(layout.color)
{
    Backend& backend = Application.CurrentBackend();
    const int pixelsPerInch = backend.PixelsPerInch();
    pixelsPerInch_ = pixelsPerInch > 0 ? pixelsPerInch : kDesignPixelsPerInch;
    scaling_ = ScalingAt(pixelsPerInch_);
    clientWidth_ = Scaled(layout.clientWidth);
    clientHeight_ = Scaled(layout.clientHeight);
    backend.FormCreated(*this);
}

TForm::Scaling TForm::ScalingAt(int pixelsPerInch) const
{
    // At the design density the stored layout stands as it is, whatever the
    // platform's font reports; elsewhere the font follows the density and
    // the layout follows the font.
    Scaling scaling{layout_.font, 1, 1};
    if (pixelsPerInch != kDesignPixelsPerInch && pixelsPerInch > 0 && layout_.textHeight > 0) {
        scaling.font.height =
            MulDivRounded(layout_.font.height, pixelsPerInch, kDesignPixelsPerInch);
        const int textHeight = Application.CurrentBackend().TextExtent(scaling.font, "0").cy;
        if (textHeight > 0) {
            scaling.numerator = textHeight;
            scaling.denominator = layout_.textHeight;
        }
    }
    return scaling;
}

int TForm::Scaling::Scaled(int storedPixels) const
{
    return MulDivRounded(storedPixels, numerator, denominator);
}

TSize TForm::ClientSizeAt(int pixelsPerInch) const
{
    const Scaling scaling = ScalingAt(pixelsPerInch);
    return {scaling.Scaled(layout_.clientWidth), scaling.Scaled(layout_.clientHeight)};
}

void TForm::SetPixelsPerInch(int pixelsPerInch)
{
    if (pixelsPerInch <= 0)
        return;
    pixelsPerInch_ = pixelsPerInch;
    scaling_ = ScalingAt(pixelsPerInch);
    clientWidth_ = Scaled(layout_.clientWidth);
    clientHeight_ = Scaled(layout_.clientHeight);
    for (TControl* control : controls_)
        control->Rescale();
    Application.CurrentBackend().FormRescaled(*this);
}

void TForm::Store(TControl& control, int left, int top, int width, int height)
{
    control.storedLeft_ = left;
    control.storedTop_ = top;
    control.storedWidth_ = width;
    control.storedHeight_ = height;
}

TForm::~TForm()
{
    // A form goes before the application lets go of the backend: Terminate
    // destroys the application's forms first, and a test's headless Session
    // outlives the forms the test makes.
    Application.FormGone(*this);
    try {
        Application.CurrentBackend().FormDestroyed(*this);
    } catch (...) {
        // A destructor reports nothing; the backend's window goes with it.
    }
}

int TForm::Width() const
{
    return Application.CurrentBackend().OuterSize(*this).cx;
}

int TForm::Height() const
{
    return Application.CurrentBackend().OuterSize(*this).cy;
}

void TForm::SetLeft(int left)
{
    left_ = left;
    Application.CurrentBackend().FormMoved(*this);
}

void TForm::SetTop(int top)
{
    top_ = top;
    Application.CurrentBackend().FormMoved(*this);
}

void TForm::ControlAdded(TControl& control)
{
    Application.CurrentBackend().ControlCreated(control);
}

int TForm::Scaled(int storedPixels) const
{
    return scaling_.Scaled(storedPixels);
}

void TForm::Activate()
{
    if (OnActivate)
        Application.RunEvent(OnActivate);
}

// ---- application

void TApplication::Initialize(Backend& backend)
{
    backend_ = &backend;
    fs::SetProgressHook(&TApplication::KeepResponding);
}

Backend& TApplication::CurrentBackend() const
{
    if (backend_ == nullptr)
        throw std::logic_error("no window toolkit backend installed");
    return *backend_;
}

void TForm::Close()
{
    Application.CurrentBackend().CloseForm(*this);
}

bool TForm::MayCloseNow()
{
    if (!Application.InEvent())
        return true;
    Application.CloseAfterEvent(*this);
    return false;
}

void TApplication::Run()
{
    if (mainForm_ != nullptr)
        CurrentBackend().Run(*mainForm_);
}

void TApplication::HandleEvent(const std::function<void()>& handler)
{
    // An error ends the handler, not the program: the user sees it and the
    // window goes on taking commands.
    std::string text;
    try {
        handler();
        return;
    } catch (const ks::fs::EInOutError& error) {
        text = ui::ErrorBoxText(error);
    } catch (const std::exception& error) {
        text = ui::ErrorBoxText(error.what());
    } catch (...) {
        text = ui::ErrorBoxText("Unknown error");
    }
    Dialogs().ShowError(text);
}

void TApplication::RunEvent(const std::function<void()>& handler)
{
    if (inEvent_)
        return;
    inEvent_ = true;
    try {
        HandleEvent(handler);
    } catch (...) {
        inEvent_ = false;
        throw;
    }
    inEvent_ = false;
    // The closes asked for meanwhile, now that its last box is answered.
    std::vector<TForm*> closing;
    closing.swap(toClose_);
    for (TForm* form : closing)
        form->Close();
}

void TApplication::KeepResponding()
{
    TApplication& application = Application;
    if (!application.inEvent_ || application.responding_ || application.backend_ == nullptr)
        return;
    application.responding_ = true;
    // Nothing may unwind through the file system's operation that called.
    try {
        application.backend_->KeepResponding();
    } catch (...) {
    }
    application.responding_ = false;
}

void TApplication::CloseAfterEvent(TForm& form)
{
    if (std::find(toClose_.begin(), toClose_.end(), &form) == toClose_.end())
        toClose_.push_back(&form);
}

void TApplication::FormGone(const TForm& form)
{
    std::erase(toClose_, &form);
}

void TApplication::Terminate()
{
    // Latest first, so no form outlives one created before it.
    while (!forms_.empty())
        forms_.pop_back();
    mainForm_ = nullptr;
    fs::SetProgressHook(nullptr);
    backend_ = nullptr;
}

// ---- screen

int TScreen::Width() const
{
    return Application.CurrentBackend().ScreenSize().cx;
}

int TScreen::Height() const
{
    return Application.CurrentBackend().ScreenSize().cy;
}

} // namespace ks::ui
