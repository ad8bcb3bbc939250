#pragma once

// The plain fields of QJNode, in declaration order: each has a getter and a
// setter that read and write the field and do nothing else, and an entry in the
// node's key-path field table. One list serves both, so a field cannot be
// reachable by key path with a type other than the one it is stored with.
//
// X(Type, name, Getter, Setter, Kind, Flags, Initial, Store)
//   Kind   the key-path value kind (QJNodeFieldKind)
//   Flags  Settable: a key path may store it; PlistForm: a "default###" field of
//          the block property-list form (the only fields a drop may set)
//   Initial the value after construction
//   Store  where the value lives: Inline in the node; Rare in the node's
//          QJNodeRareState, made on the first write of another value, for
//          fields few nodes of a published page ever set (a page holds
//          thousands of nodes); Own for fields whose accessors and storage the
//          node writes by hand (the uid, drawn when first read, and the global
//          content id, a number while it has the form the node gives it)
//
// The box settings (border, corner radius, margin, padding) are listed apart
// below, and fields with behaviour of their own (tree links, plug-in, node
// number, editing, the clouded flag, the block type, caches and timers) are
// written by hand.
#define QJ_NODE_FIELDS(X) \
    X(QVariant, attributedText, attributedText, setAttributedText, StyledText, Settable, QVariant(), Rare) \
    X(QString, uid, uid, setUid, String, 0, QString(), Own) \
    X(bool, globalProperties, globalProperties, setGlobalProperties, Bool, Settable, false, Inline) \
    X(QString, globalPropertiesId, globalPropertiesId, setGlobalPropertiesId, String, Settable, QString(), Rare) \
    X(bool, globalContent, globalContent, setGlobalContent, Bool, Settable, false, Inline) \
    X(QString, globalContentId, globalContentId, setGlobalContentId, String, Settable, QString(), Own) \
    X(bool, templateMutable, templateMutable, setTemplateMutable, Bool, Settable, true, Inline) \
    X(QString, sliceUid, sliceUid, setSliceUid, String, 0, QString(), Inline) \
    X(QString, cachedInnerElementClass, cachedInnerElementClass, setCachedInnerElementClass, String, 0, QString(), Inline) \
    X(QString, templateHTML, templateHTML, setTemplateHTML, String, 0, QStringLiteral("%cairn%"), Inline) \
    X(int, hoverState, hoverState, setHoverState, Int, 0, 0, Rare) \
    X(int, width, width, setWidth, Int, Settable | PlistForm, 100, Inline) \
    X(int, fixedWidth, fixedWidth, setFixedWidth, Int, Settable | PlistForm, 250, Inline) \
    X(int, widthMode, widthMode, setWidthMode, Int, Settable | PlistForm, 0, Inline) \
    X(int, position, position, setPosition, Int, Settable, 1, Inline) \
    X(int, backgroundMode, backgroundMode, setBackgroundMode, Int, Settable | PlistForm, 0, Inline) \
    X(QColor, backgroundColor, backgroundColor, setBackgroundColor, Color, Settable | PlistForm, opaqueBlack(), Inline) \
    X(QUrl, backgroundImage, backgroundImage, setBackgroundImage, URL, Settable | PlistForm, QUrl(), Inline) \
    X(QColor, borderColor, borderColor, setBorderColor, Color, Settable | PlistForm, opaqueBlack(), Inline) \
    X(bool, renderEnable, renderEnable, setRenderEnable, Bool, Settable, true, Inline) \
    X(bool, renderJavaScript, renderJavaScript, setRenderJavaScript, Bool, Settable, true, Inline) \
    X(bool, renderGantry, renderGantry, setRenderGantry, Bool, Settable, false, Inline) \
    X(bool, locked, isLocked, setLocked, Bool, Settable, false, Inline) \
    X(bool, hidden, isHidden, setHidden, Bool, Settable, false, Inline) \
    X(QVariantList, customItems, customItems, setCustomItems, Value, 0, QVariantList(), Inline) \
    X(QVariantMap, custom, custom, setCustom, Value, 0, QVariantMap(), Inline) \
    X(QVariantMap, defaults, defaults, setDefaults, Value, 0, QVariantMap(), Inline) \
    X(QVariantMap, imageCaches, imageCaches, setImageCaches, Value, 0, QVariantMap(), Rare) \
    X(QString, innerCache, innerCache, setInnerCache, String, 0, QString(), Rare) \
    X(std::optional<RWLink>, link, link, setLink, Link, Settable, std::nullopt, Rare)

// The box settings of QJNode, each a QJBoxSides: B(member, Shape, Enable, Colour)
//   member    the box's field (m_<member>)
//   Shape     Widths (sides Top, Bottom, Left, Right) or Corners (TopLeft,
//             TopRight, BottomLeft, BottomRight): QJBoxSides::Shape
//   Enable    the switch of older archives ("borderEnable"), or nullptr when the
//             box had none
//   Colour    the colour field drawn with the box ("borderColor"), or nullptr
// Listed in the order the archive, the property-list form and the CSS write
// them; the live effects of key-path edits group each box's names.
#define QJ_NODE_BOXES(B) \
    B(border, Widths, "borderEnable", "borderColor") \
    B(borderRadius, Corners, nullptr, nullptr) \
    B(margin, Widths, "marginEnable", nullptr) \
    B(padding, Widths, "paddingEnable", nullptr)

// The parts of each box as plain fields: X(member, part, Type, Getter, Setter).
// Each part is a settable "default###" field of the property-list form, and its
// getter's name is its key in key paths, archives and the property-list form;
// the sides are listed in their written order.
#define QJ_NODE_BOX_FIELDS(X) \
    X(border, advanced, bool, borderAdvanced, setBorderAdvanced) \
    X(border, all, int, borderWidth, setBorderWidth) \
    X(border, sides[0], int, borderWidthTop, setBorderWidthTop) \
    X(border, sides[1], int, borderWidthBottom, setBorderWidthBottom) \
    X(border, sides[2], int, borderWidthLeft, setBorderWidthLeft) \
    X(border, sides[3], int, borderWidthRight, setBorderWidthRight) \
    X(borderRadius, advanced, bool, borderRadiusAdvanced, setBorderRadiusAdvanced) \
    X(borderRadius, all, int, borderRadius, setBorderRadius) \
    X(borderRadius, sides[0], int, borderRadiusTopLeft, setBorderRadiusTopLeft) \
    X(borderRadius, sides[1], int, borderRadiusTopRight, setBorderRadiusTopRight) \
    X(borderRadius, sides[2], int, borderRadiusBottomLeft, setBorderRadiusBottomLeft) \
    X(borderRadius, sides[3], int, borderRadiusBottomRight, setBorderRadiusBottomRight) \
    X(margin, advanced, bool, marginAdvanced, setMarginAdvanced) \
    X(margin, all, int, marginWidth, setMarginWidth) \
    X(margin, sides[0], int, marginWidthTop, setMarginWidthTop) \
    X(margin, sides[1], int, marginWidthBottom, setMarginWidthBottom) \
    X(margin, sides[2], int, marginWidthLeft, setMarginWidthLeft) \
    X(margin, sides[3], int, marginWidthRight, setMarginWidthRight) \
    X(padding, advanced, bool, paddingAdvanced, setPaddingAdvanced) \
    X(padding, all, int, paddingWidth, setPaddingWidth) \
    X(padding, sides[0], int, paddingWidthTop, setPaddingWidthTop) \
    X(padding, sides[1], int, paddingWidthBottom, setPaddingWidthBottom) \
    X(padding, sides[2], int, paddingWidthLeft, setPaddingWidthLeft) \
    X(padding, sides[3], int, paddingWidthRight, setPaddingWidthRight)
