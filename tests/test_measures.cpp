// Labels share their size hints, and outside text its fitted form, with every
// earlier one of the same text and look. What is shared must be exactly what a
// fresh measurement gives, whatever else about the label differs.

#include "app/layout.h"
#include "app/theme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QtTest>

#include <memory>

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
        QTest::newRow("caption with emoji") << QString("🏆 LEADERBOARD 🏆");
        QTest::newRow("leaderboard cell") << QString("FINISHED");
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
        other->setText(text + QString(" and more"));
        check_hints(*other);
        other->setFont(regular);
        check_hints(*other);
    }

    // The same text fitted into two widths: each answer is the one a fresh
    // measurement gives, in either order.
    void fitted_per_width() {
        const QFont font = theme::font(Family::courier, 14, theme::typed);
        const QFontMetrics metrics(font);
        const QString text("05 Mar 2026 📌 a date from an odd file");
        for (int width : {400, 60, 400, 0, 60}) {
            QCOMPARE(layout::fitted(text, font, width),
                     metrics.elidedText(text, Qt::ElideRight, width));
        }
        const QFont larger = theme::font(Family::courier, 20, theme::typed);
        QCOMPARE(layout::fitted(text, larger, 60),
                 QFontMetrics(larger).elidedText(text, Qt::ElideRight, 60));
    }
};

QTEST_MAIN(MeasuresTest)
#include "test_measures.moc"
