/*
 * Attaches to a form and its controls peers that record notifications instead of drawing.
 * CreatePeers installs them, and each later call on a peer finds its control's entry through the
 * widget set's Log, which creates the entry on first use. Form and control peers share that one
 * map, keyed by the control's address.
 */
#include "support/headless_widget_set.h"

#include <memory>

#include "vcl/embedded_forms.h"

namespace testing_support {
namespace {

class RecordingPeer : public vcl::TListViewPeer {
 public:
  RecordingPeer(HeadlessWidgetSet& widgetSet, vcl::TControl& control)
      : widgetSet_(widgetSet), control_(control) {}
  void BoundsChanged() override { ++Log().boundsChanged; }
  void CaptionChanged() override { ++Log().captionChanged; }
  // Counts UTF-16 units, so a surrogate pair is two characters wide; "ab" measures 12 by 12.
  vcl::TSize TextExtent(std::u16string_view text) override {
    return {static_cast<int>(text.size()) * HeadlessWidgetSet::kCharWidth,
            HeadlessWidgetSet::kTextHeight};
  }
  int TopIndex() override { return 0; }
  int CurrentIndex() override { return -1; }
  void ClearSelection() override {}
  void RowsReplaced(int /*top*/, int /*current*/) override { ItemsChanged(); }
  void RowsUpdated(int /*first*/, int /*last*/) override { ItemsChanged(); }

 protected:
  PeerLog& Log() { return widgetSet_.Log(control_); }
  void ItemsChanged() {
    ++Log().itemsChanged;
    // Controls of other kinds get this peer too; they have no rows, so only their itemsChanged
    // grows.
    if (auto* list = dynamic_cast<vcl::TListView*>(&control_)) {
      Log().itemCounts.push_back(list->Items().Count());
    }
  }
  HeadlessWidgetSet& widgetSet_;
  vcl::TControl& control_;
};

class RecordingFormPeer : public vcl::TFormPeer {
 public:
  RecordingFormPeer(HeadlessWidgetSet& widgetSet, vcl::TForm& form)
      : widgetSet_(widgetSet), form_(form) {}
  void BoundsChanged() override { ++widgetSet_.Log(form_).boundsChanged; }
  void CaptionChanged() override { ++widgetSet_.Log(form_).captionChanged; }
  vcl::TSize FrameSize() override {
    return {form_.ClientWidth() + HeadlessWidgetSet::kFrameExtra.cx,
            form_.ClientHeight() + HeadlessWidgetSet::kFrameExtra.cy};
  }
  void Show() override { ++widgetSet_.Log(form_).shown; }

 private:
  HeadlessWidgetSet& widgetSet_;
  vcl::TForm& form_;
};

}  // namespace

std::string HeadlessWidgetSet::LoadFormResource(std::string_view name) {
  // The override wins before the name is looked up, so even an unknown name loads.
  if (!formTextOverride.empty()) return formTextOverride;
  const std::string_view text = vcl::FindEmbeddedForm(name);
  if (text.empty()) throw vcl::Exception(u"no form resource");
  return std::string(text);
}

void HeadlessWidgetSet::CreatePeers(vcl::TForm& form) {
  // The peers keep references to this widget set and to their control, so both must outlive any
  // use of them.
  form.SetPeer(std::make_unique<RecordingFormPeer>(*this, form));
  for (const auto& component : form.Components()) {
    if (auto* control = dynamic_cast<vcl::TControl*>(component.get())) {
      control->SetPeer(std::make_unique<RecordingPeer>(*this, *control));
    }
  }
}

}  // namespace testing_support
