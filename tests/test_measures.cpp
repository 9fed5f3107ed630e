// SPDX-License-Identifier: GPL-3.0-or-later
// Labels share their size hints, outside text whether it fits whole, and
// captions their shaped lines, with every earlier one of the same text and
// font. What is shared must be exactly what a fresh measurement or drawing
// gives, whatever else differs.

#include "app/fitted_text.h"
#include "app/layout.h"
#include "app/theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

using theme::Family;

namespace {

// A label measured by Qt alone, set up as `shown` is.
std::unique_ptr<QLabel> plain_copy(const QLabel& shown) {
    auto copy = std::make_unique<QLabel>();
    copy->setTextFormat(Qt::PlainText);
    copy->setText(shown.text());
    copy->setFont(shown.font());
    copy->setContentsMargins(shown.contentsMargins());
    copy->setIndent(shown.indent());
    copy->setMargin(shown.margin());
    copy->setAlignment(shown.alignment());
    copy->setMinimumSize(shown.minimumSize());
    return copy;
}

void check_hints(const QLabel& shown) {
    const auto copy = plain_copy(shown);
    QCOMPARE(shown.sizeHint(), copy->sizeHint());
    QCOMPARE(shown.minimumSizeHint(), copy->minimumSizeHint());
}

}  // namespace

class MeasuresTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { theme::apply(*qApp); }

    void label_hints_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("caption with emoji") << u"🏆 LEADERBOARD 🏆"_s;
        QTest::newRow("leaderboard cell") << u"FINISHED"_s;
        QTest::newRow("trailing spaces") << u"Name:   "_s;
        QTest::newRow("right to left") << u"محمد علي"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("two lines") << u"Name:\tAisyah\nAge:\t9"_s;
    }

    // Each change a label can take after a first one of its text was
    // measured, one at a time: another font, margins, indent, margin,
    // alignment, a least width, a new text.
    void label_hints() {
        QFETCH(QString, text);
        const QFont regular = theme::font(Family::helvetica, 14);
        const QFont large = theme::font(Family::helvetica, 30, theme::bold);

        std::unique_ptr<QLabel> first(layout::label(text, regular));
        check_hints(*first);

        const std::function<void(QLabel&)> changes[] = {
            [](QLabel&) {},
            [](QLabel& label) { label.setContentsMargins(5, 0, 2, 0); },
            [](QLabel& label) { label.setIndent(12); },
            [](QLabel& label) { label.setMargin(3); },
            [](QLabel& label) { label.setAlignment(Qt::AlignRight); },
            [](QLabel& label) { label.setAlignment(Qt::AlignBottom); },
            [](QLabel& label) { label.setMinimumWidth(400); },
            [&](QLabel& label) { label.setText(text + u" and more"_s); },
            [&](QLabel& label) { label.setFont(regular); },
        };
        for (const auto& change : changes) {
            std::unique_ptr<QLabel> other(layout::label(text, large));
            change(*other);
            check_hints(*other);
        }
    }

    // A text fitted into widths on both sides of its own, and at its own:
    // each answer is the one a fresh measurement on the same widget gives, in
    // any order, whether the text was measured before or not.
    void fitted_per_width_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("emoji") << u"05 Mar 2026 📌 a date from an odd file"_s;
        QTest::newRow("trailing spaces") << u"Mei Ling   "_s;
        QTest::newRow("right to left") << u"محمد علي"_s;
        QTest::newRow("line break and tab") << u"Mei\tLing\n📌 a name"_s;
    }
    void fitted_per_width() {
        QFETCH(QString, text);
        QWidget widget;
        const QFont font = theme::font(Family::courier, 14, theme::typed);
        const QFontMetrics metrics(font, &widget);
        const int own = metrics.horizontalAdvance(text);
        // As wide as the text's bounds, rounded up.
        const int bounds = metrics.boundingRect(0, 0, 2000, 2000, Qt::AlignLeft, text).width();
        for (int width : {400, 60, own, own - 1, own + 1, bounds, bounds - 1, 400, 0, 60, own}) {
            QCOMPARE(fitted(text, font, width, widget),
                     metrics.elidedText(text, Qt::ElideRight, width));
        }
        const QFont larger = theme::font(Family::courier, 20, theme::typed);
        QCOMPARE(fitted(text, larger, own, widget),
                 QFontMetrics(larger, &widget).elidedText(text, Qt::ElideRight, own));
    }

    // A caption drawn by the game's style is the caption Fusion draws, pixel
    // for pixel: fitting and clipped, centred as buttons centre it, at the
    // bottom, disabled, and in every case drawText lays out differently (a
    // mnemonic, a tab, a line break, right-to-left text). Each is drawn twice,
    // the second time from the shaped line kept the first time.
    void captions_draw_as_fusion_draws_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("enabled");
        const int label = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight;
        const int button = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic;
        const QString emoji(u"🏆 LEADERBOARD 🏆"_s);
        QTest::newRow("label") << emoji << label << 40 << true;
        QTest::newRow("label, clipped") << emoji << label << 14 << true;
        QTest::newRow("button") << u"🚀 START"_s << button << 32 << true;
        QTest::newRow("button, clipped") << u"🚀 START"_s << button << 12 << true;
        QTest::newRow("bottom") << u"Level 2"_s << int(Qt::AlignBottom) << 40 << true;
        QTest::newRow("disabled") << u"Level 2"_s << label << 40 << false;
        QTest::newRow("mnemonic") << u"Tom && Jerry"_s << button << 32 << true;
        QTest::newRow("tab and line break") << u"a\tb\nc"_s << label << 60 << true;
        QTest::newRow("right to left")
            << u"محمد علي"_s << int(Qt::AlignLeft | Qt::AlignVCenter) << 40 << true;
    }
    void captions_draw_as_fusion_draws() {
        QFETCH(QString, text);
        QFETCH(int, flags);
        QFETCH(int, height);
        QFETCH(bool, enabled);
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(u"Fusion"_s));
        QPalette colours = qApp->palette();
        colours.setColor(QPalette::ButtonText, QColor("#FFD700"));
        const auto draw = [&](const QStyle& style) {
            QImage image(320, 80, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor("#0A0A0A"));
            QPainter painter(&image);
            // As a painter on a widget starts; on an image it starts with none.
            painter.setLayoutDirection(Qt::LeftToRight);
            painter.setFont(theme::font(Family::helvetica, 22, theme::bold));
            style.drawItemText(&painter, QRect(10, 8, 300, height), flags, colours, enabled, text,
                               QPalette::ButtonText);
            return image;
        };
        const QImage expected = draw(*fusion);
        QCOMPARE(draw(*qApp->style()), expected);
        QCOMPARE(draw(*qApp->style()), expected);
    }

    // Shared hints against a fresh label's own, for each look that changes a
    // hint: a label of the same text and another look was measured first, and
    // one of the plain look is measured after it.
    void looks_data() {
        QTest::addColumn<QString>("look");
        QTest::addColumn<QString>("text");
        const QString words = u"Tom and Jerry went to the seaside for a very long day out"_s;
        QTest::newRow("rich text") << "rich text" << u"<b>bold</b> <i>x</i>"_s;
        QTest::newRow("buddy") << "buddy" << u"Tom && Jerry &Name"_s;
        QTest::newRow("word wrap") << "word wrap" << words;
        QTest::newRow("own style sheet") << "own style sheet" << words;
        QTest::newRow("parent style sheet") << "parent style sheet" << words;
        QTest::newRow("second DPI") << "second DPI" << u"🏆 LEADERBOARD"_s;
    }
    void looks() {
        QFETCH(QString, look);
        QFETCH(QString, text);
        const QFont font = theme::font(Family::helvetica, 14);
        // Each widget in a window of its own, on the second screen for
        // "second DPI", under a style sheet for "parent style sheet".
        const auto host = [&](bool looked) {
            auto window = std::make_unique<QWidget>();
            if (looked && look == u"second DPI"_s) {
                QScreen* second = QGuiApplication::screens().at(1);
                window->setScreen(second);
                window->move(second->geometry().topLeft() + QPoint(50, 50));
            }
            if (looked && look == u"parent style sheet"_s) {
                window->setStyleSheet(u"QLabel { margin: 6px 20px; font-size: 30px; }"_s);
            }
            return window;
        };
        QLineEdit buddy;
        const auto dress = [&](QLabel* label, bool looked) {
            if (!looked) return;
            if (look == u"rich text"_s) label->setTextFormat(Qt::RichText);
            if (look == u"buddy"_s) label->setBuddy(&buddy);
            if (look == u"word wrap"_s) label->setWordWrap(true);
            if (look == u"own style sheet"_s) {
                label->setStyleSheet(u"QLabel { padding: 4px 9px; font-size: 30px; }"_s);
            }
        };
        const auto check = [&](bool looked) {
            const auto shared_host = host(looked);
            const auto own_host = host(looked);
            QLabel* shared = layout::label(text, font);
            shared->setParent(shared_host.get());
            dress(shared, looked);
            // The reference is made in its window: Qt 6.8 keeps the
            // first screen's metrics for a widget reparented onto another.
            auto* own = new QLabel(own_host.get());
            own->setTextFormat(Qt::PlainText);
            own->setText(text);
            own->setFont(font);
            dress(own, looked);
            // Asked before either is polished, as a layout asks.
            QCOMPARE(shared->sizeHint(), own->sizeHint());
            // Shown, each takes its fonts at its screen's resolution.
            shared_host->show();
            own_host->show();
            QCOMPARE(shared->logicalDpiY(), looked && look == u"second DPI"_s ? 144 : 96);
            QCOMPARE(shared->sizeHint(), own->sizeHint());
            QCOMPARE(shared->minimumSizeHint(), own->minimumSizeHint());
        };
        check(false);
        check(true);
        check(false);
    }
};

// Two offscreen screens, the second at one and a half times the first's
// resolution, where a text in points takes more pixels; the platform reads
// them from a file named on its setting.
int main(int argc, char* argv[]) {
    const QString config = QDir::temp().filePath(
        u"zelvaro-measures-%1.json"_s.arg(QCoreApplication::applicationPid()));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(R"({"screens": [)"
               R"({"name": "first", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
               R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},)"
               R"({"name": "second", "x": 1920, "y": 0, "width": 1920, "height": 1080,)"
               R"( "logicalDpi": 144, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    // Each screen's resolution as it is, rather than turned into a scale
    // factor over 96 DPI.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication application(argc, argv);
    MeasuresTest test;
    const int failures = QTest::qExec(&test, argc, argv);
    file.remove();
    return failures;
}
#include "test_measures.moc"
