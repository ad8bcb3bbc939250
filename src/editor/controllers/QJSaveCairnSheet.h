#pragma once

#include <QDialog>

#include <memory>

class QJMainViewController;

namespace Ui {
class SaveCairnSheet;
}

// The sheet that names a block being saved as a user block
// (SaveCairnSheet.ui). Each field becomes present in the controller when
// first edited, so a field left alone gets its default while one emptied by
// the user is written empty. Save and Cancel go to the controller.
class QJSaveCairnSheet : public QDialog
{
    Q_OBJECT

public:
    QJSaveCairnSheet(QJMainViewController &controller, QWidget *parent);
    ~QJSaveCairnSheet() override;

    Ui::SaveCairnSheet &ui() { return *m_ui; }

private:
    std::unique_ptr<Ui::SaveCairnSheet> m_ui;
};
