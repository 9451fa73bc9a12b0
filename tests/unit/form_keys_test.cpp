/*
 * Checks vcl::FormKeyDown on forms put together in code: its result tells whether the form took
 * the key, and a counter bound to the buttons tells whether a click followed. One test keeps a
 * single button and varies the key and shift state; the other keeps plain F5 and varies the
 * buttons.
 */
#include "vcl/form_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace {

class BareForm : public vcl::TForm {
 public:
  using vcl::TForm::TForm;
  std::string_view ClassName() const override { return "TBareForm"; }

 protected:
  void Publish(vcl::TPublishedNames& /*names*/) override {}
};

// A button on `form` that counts its clicks.
vcl::TButton& CountingButton(BareForm& form, int& clicks) {
  auto* button = form.CreateOwned<vcl::TButton>();
  button->SetParent(&form);
  // Holds the caller's counter by reference, so it must still exist at every click.
  button->OnClick = [&clicks](vcl::TComponent* /*sender*/) { ++clicks; };
  return *button;
}

TEST(FormKeyDown, F5AloneClicksTheFormsButton) {
  const struct {
    const char* name;
    vcl::TKeyCode key;
    vcl::TShiftState shift;
    bool taken;
  } cases[] = {
      {"F5", vcl::vkF5, {}, true},
      {"Shift+F5", vcl::vkF5, {.Shift = true}, false},
      {"Ctrl+F5", vcl::vkF5, {.Ctrl = true}, false},
      {"Alt+F5", vcl::vkF5, {.Alt = true}, false},
      {"F4", vcl::vkF5 - 1, {}, false},
      {"F6", vcl::vkF5 + 1, {}, false},
      {"no key", 0, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BareForm form(nullptr);
    int clicks = 0;
    CountingButton(form, clicks);
    EXPECT_EQ(vcl::FormKeyDown(form, c.key, c.shift), c.taken);
    // Ctrl+F5, for one, must both return false and leave the count at 0.
    EXPECT_EQ(clicks, c.taken ? 1 : 0);
  }
}

// Without one button to click the key is not the form's: none, several (which
// one would refresh?), or one that is hidden.
TEST(FormKeyDown, LeavesF5WithoutOneButtonToClick) {
  int clicks = 0;
  BareForm none(nullptr);
  EXPECT_FALSE(vcl::FormKeyDown(none, vcl::vkF5, {}));

  BareForm two(nullptr);
  CountingButton(two, clicks);
  CountingButton(two, clicks);
  EXPECT_FALSE(vcl::FormKeyDown(two, vcl::vkF5, {}));

  BareForm hidden(nullptr);
  CountingButton(hidden, clicks).Visible = false;
  EXPECT_FALSE(vcl::FormKeyDown(hidden, vcl::vkF5, {}));
  // The forms share one counter, so 0 here rules out a click on any of them.
  EXPECT_EQ(clicks, 0);
}

}  // namespace
