#pragma once
// A picture from a file, scaled to cover a rounded box and cropped to it (the
// shop's logo, a product's picture). Draws nothing without one.
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

class CoverPicture : public QWidget
{
    Q_OBJECT
public:
    explicit CoverPicture(qreal radius, QWidget* parent = nullptr);

    void setPath(const std::optional<QString>& path);
    // The file was read as a picture.
    bool hasPicture() const { return !m_pixmap.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QPixmap m_pixmap;
};
