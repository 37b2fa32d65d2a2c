#pragma once
// The dimming layer a dialog stands on inside its window. It covers the whole
// window, follows its size, takes every mouse event meant for the page below
// and holds the dialog centred on it. The page's focus comes back when the
// dialog finishes; the layer goes once the dialog is deleted.
#include <QPointer>
#include <QWidget>

class QDialog;

class Scrim : public QWidget
{
    Q_OBJECT
public:
    // Puts `dialog` on a scrim over the window of its parent widget and shows
    // both. Returns nullptr, leaving the dialog untouched, when it has no
    // parent to stand in. Presenting a dialog again reuses its scrim.
    static Scrim* present(QDialog* dialog);

    QDialog* dialog() const { return m_dialog; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    Scrim(QWidget* window, QWidget* opener, QDialog* dialog);
    void cover();
    void placeDialog();
    void dialogFinished();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_opener;
    QPointer<QDialog> m_dialog;
    // The window and the dialog as objects, for telling their events apart: a
    // QPointer would cast an object that is being destroyed.
    const QObject* m_windowObject = nullptr;
    const QObject* m_dialogObject = nullptr;
    QPointer<QWidget> m_pageFocus;
};
