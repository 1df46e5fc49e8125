#include "settings/AboutScreen.h"

#include <QLabel>
#include <cstdint>

#include "platform/BundleFacts.h"
#include "toolkit/Display.h"
#include "toolkit/NavigationController.h"
#include "toolkit/Style.h"
#include "ui/BarItems.h"
#include "ui/ViewHelpers.h"

namespace tolvane::settings {

namespace {

// The page's frames are laid out for a page that runs under the bar; here the
// view starts below it.
constexpr int kBarBottom = toolkit::Display::kStatusBarHeight + toolkit::Display::kNavigationBarHeight;

// A label of as many lines as its text needs within the frame, on a clear
// background, keeping its distance from the right edge. Texts from the bundle
// are shown as they are, never as markup.
QLabel* pageLabel(QWidget* parent, const QRect& frame, const QString& text, std::uint32_t colour, double points,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(frame);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->setFont(toolkit::systemFont(points));
    ui::ViewHelpers::setTextColor(label, toolkit::rgb(colour));
    return label;
}

}  // namespace

AboutScreen::AboutScreen(QObject* parent) : ui::Screen(parent) {}

void AboutScreen::viewDidLoad() {
    ui::Screen::viewDidLoad();
    ui::setTitle(navigationItem(), tr("关于我们"));
    navigationItem().setLeftItem(ui::backBarButtonItemWithTitle(tr("返回"), [this] { popBack(); }));
    ui::ViewHelpers::setBackgroundColor(view(), toolkit::rgb(0xFAFAFA));
    addHeaderView();
    addContext();
}

void AboutScreen::addHeaderView() {
    const platform::BundleFacts facts = platform::BundleFacts::current();
    auto* header = new QWidget(view());
    header->setGeometry(0, 64 - kBarBottom, 320, 170);
    QLabel* icon = ui::ViewHelpers::addImageView(QRect(14, 20, 50, 50), QStringLiteral("icon.png"));
    icon->setParent(header);
    icon->setGeometry(14, 20, 50, 50);
    icon->show();
    nameLabel_ = pageLabel(header, QRect(85, 22, 180, 20), tr("Tolvane"), 0x484850, 18);
    versionLabel_ = pageLabel(header, QRect(85, 42, 180, 15),
                              tr("版本: v-%1").arg(QString::fromStdString(facts.shortVersion())), 0x9E9EA1, 14);
    makerLabel_ = pageLabel(header, QRect(85, 57, 180, 15),
                            tr("公司 : %1").arg(QString::fromStdString(facts.makerName())), 0x9E9EA1, 14);
}

void AboutScreen::addContext() {
    auto* separator = new QWidget(view());
    separator->setGeometry(0, 153 - kBarBottom, 320, 1);
    ui::ViewHelpers::setBackgroundColor(separator, toolkit::rgb(0xAAAAAA, 0.5));
    introductionHeading_ = pageLabel(view(), QRect(20, 170 - kBarBottom, 100, 20), tr("软件介绍"), 0x000000, 18);
    introductionLabel_ = pageLabel(view(), QRect(20, 180 - kBarBottom, 280, 150),
                                   tr("Tolvane 把每天从 7:00 到午夜分成 34 个半小时，"
                                      "记下每一段时间做了什么、属于哪一类。"
                                      "按日、周、月查看记录，用图表看清时间的去向，"
                                      "再为自己定下有期限的目标。所有数据只保存在本机。"),
                                   0x9E9EA1, 14);
}

void AboutScreen::popBack() {
    if (toolkit::NavigationController* navigation = navigationController()) navigation->popViewController(true);
}

}  // namespace tolvane::settings
