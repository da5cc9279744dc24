// A one-line text input with a block cursor that does not blink. It has no focus of its
// own: its owner decides which keys to offer. Enter hands the text to textEntered, which by
// default adds it to an output text widget. The cursor counts UTF-16 code units but never
// stops inside a surrogate pair.
#pragma once

#include "simui/widgets/VntTextWidget.h"
#include "simui/widgets/VntWidget.h"

#include <string>

class VntLineEdit : public VntWidget
{
public:
    VntLineEdit(VntWidget* parent, float x, float y, float width, float height);

    // UTF-8; the cursor goes to the end.
    void setText(const std::string& text);
    std::string textUtf8() const;
    bool keyPress(float x, float y, int code, const std::string& keyText) override;
    bool draw() override;
    virtual void textEntered(const std::string& text);

    std::u16string text;
    int cursor = 0; // code units
    float margin = 5; // times the UI scale
    BtkRefPtr<VntTextWidget> output;

private:
    // Code units of the whole character before or at the index.
    int unitsBefore(int index) const;
    int unitsAt(int index) const;
};
