// SPDX-License-Identifier: GPL-3.0-or-later
// Labels and buttons share their size hints, outside text its fitted form,
// and captions their shaped lines, with every earlier one of the same text and
// look. What is shared must be exactly what a fresh measurement or drawing
// gives, whatever else differs.

#include "app/layout.h"
#include "app/theme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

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
        QTest::newRow("empty") << QString();
    }

    // Each change a label can take after a first one of its text was
    // measured: another font, margins, indent, alignment, a new text.
    void label_hints() {
        QFETCH(QString, text);
        const QFont regular = theme::font(Family::helvetica, 14);
        const QFont large = theme::font(Family::helvetica, 30, theme::bold);

        std::unique_ptr<QLabel> first(layout::label(text, regular));
        check_hints(*first);

        std::unique_ptr<QLabel> other(layout::label(text, large));
        check_hints(*other);
        other->setContentsMargins(5, 0, 2, 0);
        check_hints(*other);
        other->setIndent(12);
        check_hints(*other);
        other->setMargin(3);
        check_hints(*other);
        other->setAlignment(Qt::AlignRight);
        check_hints(*other);
        other->setText(text + u" and more"_s);
        check_hints(*other);
        other->setFont(regular);
        check_hints(*other);
    }

    // The same text fitted into two widths: each answer is the one a fresh
    // measurement gives, in either order.
    void fitted_per_width() {
        const QFont font = theme::font(Family::courier, 14, theme::typed);
        const QFontMetrics metrics(font);
        const QString text(u"05 Mar 2026 📌 a date from an odd file"_s);
        for (int width : {400, 60, 400, 0, 60}) {
            QCOMPARE(layout::fitted(text, font, width),
                     metrics.elidedText(text, Qt::ElideRight, width));
        }
        const QFont larger = theme::font(Family::courier, 20, theme::typed);
        QCOMPARE(layout::fitted(text, larger, 60),
                 QFontMetrics(larger).elidedText(text, Qt::ElideRight, 60));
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

    // A button's size hint is its own measurement, after buttons of the same
    // caption in another font or style sheet were measured.
    void button_hints() {
        const QFont small = theme::font(Family::helvetica, 12);
        const QFont large = theme::font(Family::helvetica, 16, theme::bold);
        const QString caption(u"🚀 START"_s);
        for (const QFont& font : {small, large, small}) {
            for (const ButtonLookCase& look :
                 {ButtonLookCase{u"#2ECC71"_s, 28}, {u"#FF9800"_s, 40}}) {
                std::unique_ptr<QPushButton> shared(
                    layout::button(caption, font, {.colour = look.colour, .height = look.height}));
                QPushButton own(caption);
                own.setFont(shared->font());
                own.setStyleSheet(shared->styleSheet());
                QCOMPARE(shared->sizeHint(), own.sizeHint());
            }
        }
    }

private:
    struct ButtonLookCase {
        QString colour;
        int height;
    };
};

QTEST_MAIN(MeasuresTest)
#include "test_measures.moc"
