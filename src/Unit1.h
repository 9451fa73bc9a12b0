// The main window: the process list, the strip with the refresh button and
// the count label. Its layout comes from the form resource TFORM1.
#pragma once

#include "vcl/forms.h"

class TForm1 : public vcl::TForm {
 public:
  using vcl::TForm::TForm;
  std::string_view ClassName() const override { return "TForm1"; }

  vcl::TListView* ListView1 = nullptr;
  vcl::TPanel* Panel1 = nullptr;
  vcl::TButton* Button1 = nullptr;
  vcl::TLabel* Label1 = nullptr;

  void FormShow(vcl::TComponent* Sender);
  void Button1Click(vcl::TComponent* Sender);

 protected:
  void Publish(vcl::TPublishedNames& names) override;

 private:
  // Replaces the list's rows with a fresh snapshot of the process table and
  // sets the count label.
  void RefreshProcessList();
};

extern TForm1* Form1;
