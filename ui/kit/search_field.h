#pragma once
// The search box of list screens: a text field with a search icon in front,
// a hint, and a clear button while it holds text.
#include "ui/kit/text_field.h"

class SearchField : public TextField
{
    Q_OBJECT
public:
    explicit SearchField(const QString& hint = QString(), QWidget* parent = nullptr);
};
