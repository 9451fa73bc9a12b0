/*
 * Feeds the form its embedded text and turns a reported error into an abort, so that HeadlessForm
 * can run it without a window.
 */
#include "common/headless_form.h"

#include <cstdio>
#include <cstdlib>

#include "utf.h"
#include "vcl/embedded_forms.h"

namespace proclist::bench {

std::string NoViewWidgetSet::LoadFormResource(std::string_view name) {
  const std::string_view text = vcl::FindEmbeddedForm(name);
  // An empty text counts as not found.
  if (text.empty()) throw vcl::Exception(u"no form resource");
  return std::string(text);
}

void NoViewWidgetSet::ShowErrorMessage(const vcl::String& title, const vcl::String& text) {
  std::fprintf(stderr, "%s: %s\n", Utf16ToUtf8(title).c_str(), Utf16ToUtf8(text).c_str());
  std::abort();
}

HeadlessForm::HeadlessForm() {
  application_.CreateForm(form_);
}

}  // namespace proclist::bench
