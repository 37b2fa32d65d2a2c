/*
 * Builds the main window: a dark sidebar on the left edge of the layout and, beside it, a content
 * area that holds the screen of one section at a time. The sidebar stacks a logo block, a
 * scrollable list of section entries, a settings entry and a collapse button; all of these are
 * painted by hand. The entries hold no state of their own. AppShell keeps the current index, the
 * hovered index and the collapsed flag, and refresh() pushes all three to every entry, the logo
 * and the collapse button. Entries report pointer enter and leave through onHover, and clicks
 * switch sections, push the settings page or animate the sidebar's width. Changes to settings and
 * to the theme come back in through refresh() and applyTheme().
 */
#include "ui/shell/app_shell.h"

#include "core/settings/settings_service.h"
#include "core/theme/icons.h"
#include "core/theme/theme.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/page_stack.h"
#include "ui/kit/text_label.h"
#include "ui/shell/soft_shadow.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QEnterEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <functional>

namespace
{

// These colours stay the same in the light and dark looks, because the sidebar is always dark;
// only sidebarAccent() follows the theme.
const QColor kSidebarBackground(0xFF0E1116);
const QColor kSidebarDivider(0xFF232936);
const QColor kHeadingColor(0xFF5A6272);
const QColor kSelectedForeground(0xFFA99BFF);
const QColor kHoverBackground(0xFF1A1F29);
const QColor kIdleForeground(0xFF8A93A3);
const QColor kBadgeShadow(0xFF6C5CE7);

// Sizes in pixels. A nav item gets kNavItemGap above and below it, so two neighbouring entries sit
// 6 px apart.
constexpr int kNavItemHeight = 46;
constexpr int kNavItemGap = 3;
constexpr int kNavRadius = 12;
constexpr int kNavIconSize = 22;
constexpr int kBadgeSize = 42;
constexpr int kBadgeRadius = 13;
constexpr int kWidthAnimationMs = 250;
constexpr int kBackgroundAnimationMs = 200;

// The one sidebar colour that changes with the look. It is used for the selected stripe, the focus
// rings and the 16% tint behind the selected entry.
QColor sidebarAccent()
{
    return isDark() ? QColor(0xFF8B7BFF) : QColor(0xFF6C5CE7);
}

// The font is asked for by family name alone, so if the family is not installed, Qt's normal font
// matching picks a replacement.
QFont cairo(int pixelSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("Cairo"));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

namespace shell_detail
{

// One sidebar entry: icon and label, painted in the selected, hovered or idle
// look. As a QAbstractButton it reaches assistive technology as a button with
// its label and a press action, also while only its icon shows.
class NavItem : public QAbstractButton
{
public:
    // The horizontal size policy is Ignored so the item follows the sidebar's animated width all
    // the way down to the collapsed width. TabFocus means a mouse click does not take keyboard
    // focus.
    NavItem(int index, const QString& label, const QString& icon, QWidget* parent)
        : QAbstractButton(parent)
        , m_index(index)
        , m_icon(icon)
    {
        setText(label);
        setFixedHeight(kNavItemHeight);
        setMinimumWidth(0);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
        // This animation interpolates between QColor values. Each step stores the colour and
        // repaints, so paintEvent always draws m_backgroundColor and never the target directly.
        m_background = new QVariantAnimation(this);
        m_background->setDuration(kBackgroundAnimationMs);
        connect(m_background, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_backgroundColor = v.value<QColor>();
            update();
        });
        // While no flags are set the target is transparent, which equals m_backgroundTarget's
        // initial value, so the first setState for an idle item starts no fade.
        m_backgroundColor = targetBackground();
    }

    // Set by AppShell. The item only reports the pointer here; it never sets m_hovered itself, and
    // the hover look arrives later through setState.
    std::function<void(int index, bool entered)> onHover;

    int index() const { return m_index; }
    bool isSelected() const { return m_selected; }
    bool isHoverLook() const { return !m_selected && m_hovered; }
    bool isLabelShown() const { return !m_collapsed; }
    QColor backgroundTarget() const { return targetBackground(); }

    // Called on every shell refresh. A repaint happens only when a flag changed, and a fade starts
    // only when the target colour changed. Example: an entry that is hovered and then clicked goes
    // from kHoverBackground to the accent at 0.16 alpha, starting from whatever colour is shown at
    // that moment.
    void setState(bool selected, bool hovered, bool collapsed)
    {
        const bool changed = selected != m_selected || hovered != m_hovered || collapsed != m_collapsed;
        m_selected = selected;
        m_hovered = hovered;
        m_collapsed = collapsed;
        // The tooltip is set only while collapsed, because that is when the label is not painted.
        setToolTip(collapsed ? text() : QString());
        const QColor target = targetBackground();
        if (target != m_backgroundTarget) {
            m_backgroundTarget = target;
            // Stopping first makes a fade that is already running restart from the colour shown
            // mid-way, so the colour does not jump.
            m_background->stop();
            if (isVisible()) {
                m_background->setStartValue(m_backgroundColor);
                m_background->setEndValue(target);
                m_background->start();
            } else {
                m_backgroundColor = target;
            }
        }
        if (changed)
            update();
    }

    // The look has changed (light or dark): the accent differs.
    void restyle()
    {
        // The accent has changed, so the item jumps straight to its new colour. The target is also
        // reset, so the next setState compares against the new colour and not the old one.
        m_background->stop();
        m_backgroundTarget = targetBackground();
        m_backgroundColor = m_backgroundTarget;
        update();
    }

    // A width of 22 + 24 gives room for the icon alone. The minimum width of 0 lets the animated
    // sidebar squeeze the item freely.
    QSize sizeHint() const override { return {kNavIconSize + 24, kNavItemHeight}; }
    QSize minimumSizeHint() const override { return {0, kNavItemHeight}; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Enter opens the section as Space does.
        if (!Kit::pressOnEnter(this, event))
            QAbstractButton::keyPressEvent(event);
    }

    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        if (onHover)
            onHover(m_index, true);
    }

    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        if (onHover)
            onHover(m_index, false);
    }

    // The background is filled only when it is not fully transparent. The selected stripe is 3 px
    // wide on the right edge and is clipped to the rounded shape, so its ends follow the corner
    // radius.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF box = rect();
        QPainterPath shape;
        shape.addRoundedRect(box, kNavRadius, kNavRadius);
        if (m_backgroundColor.alpha() > 0)
            painter.fillPath(shape, m_backgroundColor);
        if (m_selected) {
            painter.save();
            painter.setClipPath(shape);
            painter.fillRect(QRectF(box.right() - 3, box.top(), 3, box.height()), sidebarAccent());
            painter.restore();
        }
        // The ring is inset by 0.75 px so the 2 px pen stays inside the item's rectangle.
        if (hasFocus() && focusPolicy() != Qt::NoFocus) {
            painter.setPen(QPen(sidebarAccent(), 2));
            painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), kNavRadius, kNavRadius);
        }

        const QColor fg = m_selected ? kSelectedForeground : (m_hovered ? QColor(Qt::white) : kIdleForeground);
        const IconStyle style = m_selected ? IconStyle::Filled : IconStyle::Outlined;
        const qreal iconTop = (box.height() - kNavIconSize) / 2;
        // When collapsed, only the centred icon is drawn. When expanded, the text starts at 12 +
        // 22 + 12 = 46 px; in a 240 px item it gets 240 − 46 − 12 = 182 px and is elided on the
        // right if it is longer.
        if (m_collapsed) {
            const QRectF iconRect((box.width() - kNavIconSize) / 2, iconTop, kNavIconSize, kNavIconSize);
            Icons::paint(painter, iconRect, m_icon, style, fg);
            return;
        }
        const qreal padding = 12;
        Icons::paint(painter, QRectF(padding, iconTop, kNavIconSize, kNavIconSize), m_icon, style, fg);
        const qreal textLeft = padding + kNavIconSize + 12;
        const QRectF textRect(textLeft, 0, std::max<qreal>(0, box.width() - textLeft - padding), box.height());
        const QFont font = cairo(14, m_selected ? QFont::Bold : QFont::Medium);
        painter.setFont(font);
        painter.setPen(fg);
        const QString shown = QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textRect.width());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }

private:
    // Selection wins over hover, so a selected entry keeps its tint while the pointer is on it.
    QColor targetBackground() const
    {
        if (m_selected) {
            QColor c = sidebarAccent();
            c.setAlphaF(0.16);
            return c;
        }
        return m_hovered ? kHoverBackground : QColor(Qt::transparent);
    }

    int m_index;
    QString m_icon;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_collapsed = false;
    QColor m_backgroundColor;
    QColor m_backgroundTarget = QColor(Qt::transparent);
    QVariantAnimation* m_background = nullptr;
};

// The shop's badge (its logo, or the gradient with a shop-front) and name.
class LogoBlock : public QWidget
{
public:
    explicit LogoBlock(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("logo_block"));
        m_name = new TextLabel(cairo(19, QFont::Bold), TextColor::fixed(Qt::white), this);
        m_name->setObjectName(QStringLiteral("store_name"));
        m_name->setTextFormat(Qt::PlainText);
        m_name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_name->setElided(true);
        // 24 px above the badge, the 42 px badge and 16 px below it, for a height of 82 px.
        setFixedHeight(24 + kBadgeSize + 16);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    // This runs on every shell refresh. loadLogo decodes the picture again only when its path or
    // modification time has changed.
    void refresh(const QString& storeName, const std::optional<QString>& logoPath, bool collapsed)
    {
        m_collapsed = collapsed;
        m_name->setText(storeName);
        m_name->setAccessibleName(storeName);
        m_name->setVisible(!collapsed);
        loadLogo(logoPath);
        layoutName();
        QWidget::update();
    }

    // What the badge shows: "picture", "icon" (a picture that cannot be read)
    // or "gradient".
    QString badgeKind() const
    {
        if (!m_logoPath.isEmpty())
            return m_logo.isNull() ? QStringLiteral("icon") : QStringLiteral("picture");
        return QStringLiteral("gradient");
    }

    // When collapsed, the badge is centred in the narrow sidebar. When expanded, it sits 16 px
    // from the left, and layoutName then starts the name at 16 + 42 + 12 = 70 px.
    QRect badgeRect() const
    {
        if (m_collapsed)
            return QRect((width() - kBadgeSize) / 2, 24, kBadgeSize, kBadgeSize);
        return QRect(16, 24, kBadgeSize, kBadgeSize);
    }

protected:
    void resizeEvent(QResizeEvent*) override { layoutName(); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF badge = badgeRect();
        QColor shadow = kBadgeShadow;
        shadow.setAlphaF(0.40);
        // The shadow is offset 4 px downward with a 12 px blur and drawn before the badge, so the
        // badge covers its centre.
        paintSoftShadow(painter, badge, kBadgeRadius, shadow, QPointF(0, 4), 12);
        QPainterPath shape;
        shape.addRoundedRect(badge, kBadgeRadius, kBadgeRadius);
        if (!m_logo.isNull()) {
            painter.save();
            painter.setClipPath(shape);
            // Scaled to cover the square, centred, the overflow cut away.
            const QSizeF scaled = QSizeF(m_logo.size()).scaled(badge.size(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(badge.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
            painter.drawImage(target, m_logo);
            painter.restore();
            return;
        }
        QLinearGradient fill(badge.topLeft(), badge.bottomRight());
        fill.setColorAt(0.0, QColor(0xFF8B7BFF));
        fill.setColorAt(1.0, QColor(0xFF5B4DDB));
        painter.fillPath(shape, fill);
        const QRectF icon(badge.center() - QPointF(12, 12), QSizeF(24, 24));
        Icons::paint(painter, icon, QStringLiteral("storefront"), IconStyle::Filled, Qt::white);
    }

private:
    void layoutName()
    {
        const int left = 16 + kBadgeSize + 12;
        m_name->setGeometry(left, 24, std::max(0, width() - left - 16), kBadgeSize);
    }

    void loadLogo(const std::optional<QString>& path)
    {
        const QString wanted = path.value_or(QString());
        const QFileInfo info(wanted);
        // An empty path or a path that is not a regular file clears the cache, so the gradient
        // shows.
        if (wanted.isEmpty() || !info.isFile()) {
            m_logoPath.clear();
            m_logo = QImage();
            return;
        }
        const QDateTime modified = info.lastModified();
        // An unchanged path and modification time skip decoding. A file replaced at the same path
        // has a new time and is read again. A failed read is not retried until the file changes.
        if (wanted == m_logoPath && modified == m_logoModified)
            return;
        m_logoPath = wanted;
        m_logoModified = modified;
        // Decode no more than the badge needs, whatever the picture's size.
        QImageReader reader(wanted);
        reader.setAutoTransform(true);
        const QSize full = reader.size();
        const qreal dpr = devicePixelRatioF();
        // Twice the badge at the screen's pixel ratio; at a ratio of 1.5 that is 126×126. The
        // picture is scaled down only when both sides are larger: 4000×3000 becomes 168×126, so
        // the short side still fills the badge.
        const QSize needed(int(kBadgeSize * dpr * 2), int(kBadgeSize * dpr * 2));
        if (full.isValid() && (full.width() > needed.width() && full.height() > needed.height()))
            reader.setScaledSize(full.scaled(needed, Qt::KeepAspectRatioByExpanding));
        m_logo = reader.read();
    }

    TextLabel* m_name = nullptr;
    QString m_logoPath;
    QDateTime m_logoModified;
    QImage m_logo;
    bool m_collapsed = false;
};

// "تصغير القائمة" with its chevron; only the chevron while collapsed.
class CollapseButton : public QAbstractButton
{
public:
    explicit CollapseButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(QStringLiteral("تصغير القائمة"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // 12 px padding above and below the taller of the 20 px chevron and one line of the label
        // font.
        setFixedHeight(12 + std::max(20, int(std::ceil(QFontMetricsF(labelFont()).height()))) + 12);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (!Kit::pressOnEnter(this, event))
            QAbstractButton::keyPressEvent(event);
    }

    void setCollapsed(bool collapsed)
    {
        m_collapsed = collapsed;
        setToolTip(collapsed ? text() : QString());
        update();
    }

    // A 44 px hint is enough for the chevron alone. The minimum width of 0 lets the sidebar's
    // animation shrink the button.
    QSize sizeHint() const override { return {44, height()}; }
    QSize minimumSizeHint() const override { return {0, height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const QRectF box = rect();
        // A white overlay at 4% alpha shows hover and at 8% shows a press, so the button reads on
        // the dark background in either look.
        if (underMouse() || isDown()) {
            QColor overlay(Qt::white);
            overlay.setAlphaF(isDown() ? 0.08 : 0.04);
            painter.setPen(Qt::NoPen);
            painter.setBrush(overlay);
            painter.drawRoundedRect(box, 12, 12);
        }
        if (hasFocus()) {
            painter.setPen(QPen(sidebarAccent(), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
        }
        const qreal iconTop = (box.height() - 20) / 2;
        // When collapsed, a centred chevron_left is the whole button. When expanded, chevron_right
        // sits 12 px from the right edge, and the label fills the space from 12 px up to 8 px
        // short of the chevron, elided if needed.
        if (m_collapsed) {
            Icons::paint(painter, QRectF((box.width() - 20) / 2, iconTop, 20, 20), QStringLiteral("chevron_left"),
                         IconStyle::Filled, kHeadingColor);
            return;
        }
        const QRectF chevron(box.width() - 12 - 20, iconTop, 20, 20);
        Icons::paint(painter, chevron, QStringLiteral("chevron_right"), IconStyle::Filled, kHeadingColor);
        const QRectF textRect(12, 0, std::max<qreal>(0, chevron.left() - 12 - 8), box.height());
        painter.setFont(labelFont());
        painter.setPen(kHeadingColor);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(labelFont()).elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    static QFont labelFont() { return cairo(13, QFont::Normal); }

    bool m_collapsed = false;
};

} // namespace shell_detail

using shell_detail::CollapseButton;
using shell_detail::LogoBlock;
using shell_detail::NavItem;

AppShell::AppShell(SettingsService& settings, ShellSections sections, QWidget* parent)
    : QWidget(parent)
    , m_settings(&settings)
    , m_sections(std::move(sections))
{
    setObjectName(QStringLiteral("app_shell"));

    m_sidebar = new QWidget(this);
    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    m_sidebar->setAttribute(Qt::WA_StyledBackground, true);
    // The sidebar starts at its expanded width. The width is always set as a fixed width, so the
    // layout cannot stretch it, and the width animation drives the same setter.
    m_sidebar->setFixedWidth(kExpandedWidth);
    // Own rules so the application's style sheet cannot paint over the
    // sidebar's fixed dark look.
    m_sidebar->setStyleSheet(
        QStringLiteral(
            "#sidebar { background: %1; }"
            "#sidebar QScrollArea, #sidebar QScrollArea > QWidget, #sidebar QScrollArea > QWidget > QWidget { background: transparent; border: none; }"
            "#sidebar QLabel { background: transparent; }"
            "#sidebar_divider { background: %2; }"
            "#sidebar QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
            "#sidebar QScrollBar::handle:vertical { background: #2A303C; border-radius: 3px; min-height: 24px; }"
            "#sidebar QScrollBar::add-line:vertical, #sidebar QScrollBar::sub-line:vertical { height: 0; }"
            "#sidebar QScrollBar::add-page:vertical, #sidebar QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(kSidebarBackground.name(), kSidebarDivider.name()));

    m_logo = new LogoBlock(m_sidebar);

    // The entries live in this list widget, which is placed in the scroll area below. With many
    // sections the list scrolls, and the logo and bottom bar stay where they are.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("nav_list"));
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(12, 0, 12, 0);
    listLayout->setSpacing(0);

    QFont headingFont = cairo(11, QFont::DemiBold);
    headingFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    auto* heading =
        new TextLabel(QStringLiteral("القائمة الرئيسية"), headingFont, TextColor::fixed(kHeadingColor), list);
    heading->setObjectName(QStringLiteral("nav_heading"));
    heading->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    heading->setContentsMargins(12, 0, 12, 8);
    // The heading starts half an "x" inside its margin.
    heading->setIndent(QFontMetrics(headingFont).horizontalAdvance(QLatin1Char('x')) / 2);
    m_heading = heading;
    listLayout->addWidget(heading);

    // All entries share one hover handler, the settings entry included, so only one entry at a
    // time can show the hover look.
    const auto hover = [this](int index, bool entered) { setHoveredIndex(index, entered); };
    for (int i = 0; i < sectionCount(); ++i) {
        const ShellSection& section = m_sections.sections.at(i);
        auto* item = new NavItem(i, section.label, section.icon, list);
        item->setObjectName(QStringLiteral("nav_%1").arg(i));
        item->onHover = hover;
        // Each index is captured by value, so entry i always asks for section i. setCurrentIndex
        // ignores a click on the section that is already open.
        connect(item, &QAbstractButton::clicked, this, [this, i] { setCurrentIndex(i); });
        listLayout->addSpacing(kNavItemGap);
        listLayout->addWidget(item);
        listLayout->addSpacing(kNavItemGap);
        m_items.append(item);
    }
    // The stretch keeps the entries at the top of the list when it is taller than they need.
    listLayout->addStretch(1);

    m_scroll = new QScrollArea(m_sidebar);
    m_scroll->setObjectName(QStringLiteral("nav_scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(list);

    auto* bottomDivider = new QWidget(m_sidebar);
    bottomDivider->setObjectName(QStringLiteral("sidebar_divider"));
    bottomDivider->setAttribute(Qt::WA_StyledBackground, true);
    bottomDivider->setFixedHeight(1);

    auto* bottom = new QWidget(m_sidebar);
    bottom->setObjectName(QStringLiteral("sidebar_bottom"));
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(12, 12, 12, 12);
    bottomLayout->setSpacing(0);
    auto* settingsItem = new NavItem(kSettingsIndex, QStringLiteral("الإعدادات"), QStringLiteral("settings"), bottom);
    settingsItem->setObjectName(QStringLiteral("nav_settings"));
    settingsItem->onHover = hover;
    // Settings is pushed as a page over the shell and does not replace the current section. The
    // returned task is discarded and runs on by itself.
    connect(settingsItem, &QAbstractButton::clicked, this, [this] { (void)openSettings(); });
    bottomLayout->addSpacing(kNavItemGap);
    bottomLayout->addWidget(settingsItem);
    bottomLayout->addSpacing(kNavItemGap);
    // It is added to m_items so refresh() and restyle() treat it like the section entries.
    m_items.append(settingsItem);
    bottomLayout->addSpacing(4);
    m_collapseButton = new CollapseButton(bottom);
    m_collapseButton->setObjectName(QStringLiteral("collapse_button"));
    connect(m_collapseButton, &QAbstractButton::clicked, this, [this] { setCollapsed(!m_collapsed); });
    bottomLayout->addWidget(m_collapseButton);

    auto* sidebarLayout = new QVBoxLayout(m_sidebar);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    sidebarLayout->setSpacing(0);
    sidebarLayout->addWidget(m_logo);
    sidebarLayout->addSpacing(16);
    sidebarLayout->addWidget(m_scroll, 1);
    sidebarLayout->addWidget(bottomDivider);
    sidebarLayout->addWidget(bottom);

    // Each animation step sets the sidebar's fixed width. The layout reflows the content area on
    // every step.
    m_widthAnimation = new QVariantAnimation(this);
    m_widthAnimation->setDuration(kWidthAnimationMs);
    m_widthAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_widthAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { m_sidebar->setFixedWidth(v.toInt()); });

    m_divider = new QWidget(this);
    m_divider->setObjectName(QStringLiteral("shell_divider"));
    m_divider->setAttribute(Qt::WA_StyledBackground, true);
    m_divider->setFixedWidth(1);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("shell_content"));
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    // The first screen is created from the initial current index. connectScreen is an optional
    // hook, run for every screen created, that lets the owner wire that screen up.
    m_screen = m_sections.sections.at(m_currentIndex).create(m_content);
    if (m_sections.connectScreen)
        m_sections.connectScreen(*this, m_screen);
    contentLayout->addWidget(m_screen);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sidebar);
    layout->addWidget(m_divider);
    layout->addWidget(m_content, 1);

    // A change to the store's name or logo in settings reaches the logo block through refresh().
    connect(m_settings, &SettingsService::changed, this, &AppShell::refresh);
    connect(ThemeNotifier::instance(), &ThemeNotifier::changed, this, &AppShell::applyTheme);
    // applyTheme ends with refresh(), which gives every entry its first selected, hovered and
    // collapsed state.
    applyTheme();
}

AppShell::~AppShell() = default;

int AppShell::currentIndex() const
{
    return m_currentIndex;
}

void AppShell::setCurrentIndex(int index)
{
    // Out-of-range indexes and the index already shown are ignored, so a repeated click does not
    // rebuild the screen.
    if (index < 0 || index >= sectionCount() || index == m_currentIndex)
        return;
    m_currentIndex = index;
    // The section left behind is dropped with its state; the chosen one is
    // built afresh and loads its data again.
    QWidget* old = m_screen;
    // The new screen is created and wired before it takes the old one's place in the layout.
    m_screen = m_sections.sections.at(index).create(m_content);
    if (m_sections.connectScreen)
        m_sections.connectScreen(*this, m_screen);
    m_content->layout()->replaceWidget(old, m_screen);
    old->hide();
    // deleteLater defers deletion to the event loop, so the old screen is not destroyed while a
    // call may still be running inside it.
    old->deleteLater();
    m_screen->show();
    refresh();
    Q_EMIT currentIndexChanged(index);
}

int AppShell::hoveredIndex() const
{
    return m_hoveredIndex;
}

bool AppShell::isCollapsed() const
{
    return m_collapsed;
}

void AppShell::setCollapsed(bool collapsed)
{
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    m_widthAnimation->stop();
    // The animation starts from the current width, so reversing in the middle of a collapse
    // continues from where it was instead of jumping to the far end.
    m_widthAnimation->setStartValue(m_sidebar->width());
    m_widthAnimation->setEndValue(collapsed ? kCollapsedWidth : kExpandedWidth);
    if (isVisible())
        m_widthAnimation->start();
    else
        m_sidebar->setFixedWidth(collapsed ? kCollapsedWidth : kExpandedWidth);
    // Labels, the heading and the tooltips switch at once, while the width is still animating.
    refresh();
    Q_EMIT collapsedChanged(collapsed);
}

QWidget* AppShell::currentScreen() const
{
    return m_screen;
}

QCoro::Task<void> AppShell::openSettings()
{
    // settingsPage builds a new page on every call, so each opening starts fresh.
    Page* page = m_sections.settingsPage();
    auto pushed = PageStack::push(this, page);
    co_await pushed;
}

void AppShell::setHoveredIndex(int index, bool entered)
{
    // Example: the pointer moves from entry 2 to entry 3, and the enter for 3 arrives before the
    // leave for 2. The hovered index becomes 3, and the leave for 2 is then ignored because 2 ≠ 3.
    const int next = entered ? index : -1;
    // A late leave of an entry the pointer has already left for another one
    // must not clear the newer hover.
    if (!entered && m_hoveredIndex != index)
        return;
    if (next == m_hoveredIndex)
        return;
    m_hoveredIndex = next;
    refresh();
}

void AppShell::refresh()
{
    // Every entry is told its selected, hovered and collapsed state, and each one decides for
    // itself whether to fade or repaint.
    for (NavItem* item : m_items) {
        const int index = item->index();
        item->setState(index == m_currentIndex, index == m_hoveredIndex, m_collapsed);
    }
    m_heading->setVisible(!m_collapsed);
    m_collapseButton->setCollapsed(m_collapsed);
    // The store name and logo path are read from settings on every refresh. The logo block's cache
    // keeps this cheap.
    m_logo->refresh(m_settings->get(settings::kStoreName), m_settings->get(settings::kStoreLogo), m_collapsed);
}

void AppShell::applyTheme()
{
    // The divider between sidebar and content follows the theme, unlike the sidebar itself.
    const QColor divider = isDark() ? QColor(0xFF2A303C) : QColor(0xFFE7EAF0);
    m_divider->setStyleSheet(QStringLiteral("#shell_divider { background: %1; }").arg(divider.name()));
    // restyle runs before refresh, so the entries' targets already use the new accent when
    // setState compares them.
    for (NavItem* item : m_items)
        item->restyle();
    refresh();
}
