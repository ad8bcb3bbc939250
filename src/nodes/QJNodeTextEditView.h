#pragma once

#include "foundation/QJStyledText.h"

#include <functional>
#include <memory>

class QJNodeText;

// The in-place rich-text editor of a text element, as the page model reaches
// it. The editor layer implements it and installs the factory; without a
// factory no editor is made and editing shows the preview only. Main thread.
class QJNodeTextEditView
{
public:
    // Styled: rich text with pictures, fonts and spell checking. Plain: the
    // characters only, for markup typed as is.
    enum class Kind { Styled, Plain };
    using Factory =
        std::function<std::shared_ptr<QJNodeTextEditView>(const std::shared_ptr<QJNodeText> &node, Kind kind)>;

    virtual ~QJNodeTextEditView() = default;

    // true starts editing over the element; false writes the edited text back
    // to the element and ends.
    virtual void setEditing(bool editing) = 0;
    // Moves and resizes the editor over the element.
    virtual void update() = 0;
    // The height the edited text takes now.
    virtual float currentHeight() const = 0;
    // The text being edited (the text view's text storage), and its replacement.
    virtual QJStyledText text() const = 0;
    virtual void setText(const QJStyledText &text) = 0;

    // A new editor for the element; none without a factory.
    static std::shared_ptr<QJNodeTextEditView> styledTextEditViewWithNode(const std::shared_ptr<QJNodeText> &node);
    static std::shared_ptr<QJNodeTextEditView> plainTextEditViewWithNode(const std::shared_ptr<QJNodeText> &node);
    // Installs the editor's factory; an empty one removes it.
    static void setFactory(Factory factory);
};
