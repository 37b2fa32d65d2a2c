#pragma once
// A labelled drop-down list in the text field's look and measures (the label
// and the icon inside the box); each item carries data. The wheel changes
// the choice only while it has the keyboard.
#include <QString>
#include <QVariant>
#include <QWidget>

class QComboBox;
class DropDownBox;

class DropDown : public QWidget
{
    Q_OBJECT
public:
    explicit DropDown(const QString& label = QString(), const QString& iconName = QString(), QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const;
    void setIconName(const QString& name);

    void addItem(const QString& text, const QVariant& data = QVariant());
    void clear();
    int count() const;
    QString itemText(int index) const;
    QVariant itemData(int index) const;

    int currentIndex() const;
    void setCurrentIndex(int index);
    QVariant currentData() const;
    QString currentText() const;
    // Selects the first item whose data equals `data`; returns false when none does.
    bool setCurrentData(const QVariant& data);

    QComboBox* comboBox() const;

Q_SIGNALS:
    void currentIndexChanged(int index);

private:
    void applyTheme();

    DropDownBox* m_combo = nullptr;
};
