// The "Parametry" dialog template as windres compiles it: the resource file
// is read back and its header and every item compared field by field with
// the item list it is built from (resources/resource.h) and with the class
// and style each kind of item must have, so that anything the resource
// compiler adds, drops or changes (a style, a class name, a language) shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/resource.h"

namespace {

// These hold the values of the Win32 window, dialog, button, static and edit style constants of
// these names, for comparison with the raw style words the template stores.
constexpr std::uint32_t kWsPopup = 0x80000000;
constexpr std::uint32_t kWsChild = 0x40000000;
constexpr std::uint32_t kWsVisible = 0x10000000;
constexpr std::uint32_t kWsCaption = 0x00C00000;
constexpr std::uint32_t kWsBorder = 0x00800000;
constexpr std::uint32_t kWsSysMenu = 0x00080000;
constexpr std::uint32_t kWsGroup = 0x00020000;
constexpr std::uint32_t kWsTabStop = 0x00010000;
constexpr std::uint32_t kDsModalFrame = 0x80;
constexpr std::uint32_t kDsSetFont = 0x40;
// This is an extended style, so it is compared with exStyle, not style.
constexpr std::uint32_t kWsExToolWindow = 0x80;
// Button, static and edit kinds live in the low bits, so a zero here is the default kind and adds
// no bit.
constexpr std::uint32_t kBsPushButton = 0x0;
constexpr std::uint32_t kBsAutoCheckBox = 0x3;
constexpr std::uint32_t kBsGroupBox = 0x7;
constexpr std::uint32_t kSsLeft = 0x0;
constexpr std::uint32_t kEsLeft = 0x0;
constexpr std::uint32_t kEsAutoHScroll = 0x80;
constexpr std::uint32_t kEsReadOnly = 0x800;

// 5 marks a dialog resource. 0x80 to 0x82 are the predefined classes a template names by number
// instead of by text.
constexpr std::uint16_t kDialogResourceType = 5;
constexpr std::uint16_t kPolish = 1045;
constexpr std::uint16_t kButtonClass = 0x80;
constexpr std::uint16_t kEditClass = 0x81;
constexpr std::uint16_t kStaticClass = 0x82;

// A name or class in a resource: a 16-bit ordinal, or a text (empty for none).
struct NameOrOrdinal {
    // Set when the field was written as the 0xFFFF marker followed by a number, in which case text
    // stays empty.
    bool isOrdinal = false;
    std::uint16_t ordinal = 0;
    // An empty text with isOrdinal false means the field held a single zero word, that is, none.
    std::string text;
};

// Little-endian reads from a byte block; running past its end is an error.
class ByteReader {
public:
    // bytes is held by reference and must outlive the reader. begin and end are absolute offsets
    // into it, and alignment counts from begin.
    ByteReader(const std::vector<std::uint8_t>& bytes, std::size_t begin, std::size_t end)
        : bytes_(bytes), at_(begin), begin_(begin), end_(end)
    {
    }

    std::uint8_t u8() { return take(1)[0]; }
    std::uint16_t u16()
    {
        const std::uint8_t* p = take(2);
        // Low byte first, so the bytes 0x34 0x12 give 0x1234.
        return static_cast<std::uint16_t>(p[0] | p[1] << 8);
    }
    std::uint32_t u32()
    {
        const std::uint8_t* p = take(4);
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }

    // A NUL-terminated UTF-16 text; the template holds ASCII only.
    std::string text()
    {
        std::string result;
        // Reads 16-bit units up to and including the terminating zero. A missing terminator ends
        // in the error from take.
        for (std::uint16_t c = u16(); c != 0; c = u16()) {
            if (c > 0x7F)
                throw std::runtime_error("a character beyond ASCII");
            result.push_back(static_cast<char>(c));
        }
        return result;
    }

    NameOrOrdinal nameOrOrdinal()
    {
        NameOrOrdinal value;
        // A first word of 0xFFFF announces an ordinal. Anything else starts a text, and a lone
        // zero word gives an empty one.
        if (peekU16() == 0xFFFF) {
            u16();
            value.isOrdinal = true;
            value.ordinal = u16();
        } else {
            value.text = text();
        }
        return value;
    }

    // Skips to the next multiple of four bytes from the start of the block.
    void alignTo4()
    {
        // Counts from begin_, not from the file start. With begin 8 and the position at 13, the
        // offset is 5, so three bytes are skipped to reach 16.
        while ((at_ - begin_) % 4 != 0)
            take(1);
    }

    std::size_t remaining() const { return end_ - at_; }

private:
    // Reads through u16, so it throws like any read when fewer than two bytes remain, then steps
    // back so the next read sees the same word.
    std::uint16_t peekU16()
    {
        const std::uint16_t value = u16();
        at_ -= 2;
        return value;
    }

    const std::uint8_t* take(std::size_t count)
    {
        // Comparing with end_ - at_ cannot overflow, where at_ + count could.
        if (count > end_ - at_)
            throw std::runtime_error("the data ends too early");
        const std::uint8_t* p = bytes_.data() + at_;
        at_ += count;
        return p;
    }

    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_;
    std::size_t begin_;
    std::size_t end_;
};

// One entry of the .res file: its type, name and language from the header, and the absolute byte
// range of its data.
struct Resource {
    NameOrOrdinal type;
    NameOrOrdinal name;
    std::uint16_t language = 0;
    std::size_t dataBegin = 0;
    std::size_t dataEnd = 0;
};

std::vector<std::uint8_t> readFile(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error(std::string("cannot open ") + path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The entries of a 32-bit resource (.res) file, the empty first one included.
std::vector<Resource> readResources(const std::vector<std::uint8_t>& bytes)
{
    std::vector<Resource> resources;
    std::size_t at = 0;
    // Each entry is a header followed by its data. A truncated header at the end throws from the
    // reader.
    while (at < bytes.size()) {
        // The reader is bounded by the file end, because the header's own size is only known after
        // reading it.
        ByteReader header(bytes, at, bytes.size());
        const std::uint32_t dataSize = header.u32();
        const std::uint32_t headerSize = header.u32();
        Resource resource;
        resource.type = header.nameOrOrdinal();
        resource.name = header.nameOrOrdinal();
        header.alignTo4();
        header.u32();  // data version
        header.u16();  // memory flags
        resource.language = header.u16();
        // headerSize also covers the version and characteristics words after the language, which
        // are not read, so the data is located from headerSize and not from the reader's position.
        resource.dataBegin = at + headerSize;
        resource.dataEnd = resource.dataBegin + dataSize;
        // Checked before the push, so every returned Resource lies within bytes.
        if (resource.dataEnd > bytes.size())
            throw std::runtime_error("a resource runs past the end of the file");
        resources.push_back(resource);
        // Rounds up to a multiple of four, so data ending at 37 puts the next header at 40.
        at = (resource.dataEnd + 3) / 4 * 4;
    }
    return resources;
}

// One DLGITEMTEMPLATEEX in reading order. In this format id is a full 32-bit word.
struct DialogItem {
    std::uint32_t helpId;
    std::uint32_t exStyle;
    std::uint32_t style;
    std::int16_t x, y, cx, cy;
    std::uint32_t id;
    NameOrOrdinal windowClass;
    NameOrOrdinal title;
    std::uint16_t extraCount;
};

// The DLGTEMPLATEEX header fields in file order, then the items, and the number of data bytes left
// unread after them.
struct DialogTemplate {
    std::uint16_t version;
    std::uint16_t signature;
    std::uint32_t helpId;
    std::uint32_t exStyle;
    std::uint32_t style;
    std::uint16_t itemCount;
    std::int16_t x, y, cx, cy;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::string title;
    std::uint16_t pointSize;
    std::uint16_t weight;
    std::uint8_t italic;
    std::uint8_t charSet;
    std::string face;
    std::vector<DialogItem> items;
    std::size_t bytesLeft;
};

// An extended dialog template (DLGTEMPLATEEX and its DLGITEMTEMPLATEEX items).
DialogTemplate parseDialog(const std::vector<std::uint8_t>& bytes, const Resource& resource)
{
    // The reader is limited to this resource's data, so a template that claims more items than it
    // holds throws instead of reading the next resource.
    ByteReader in(bytes, resource.dataBegin, resource.dataEnd);
    DialogTemplate dialog;
    dialog.version = in.u16();
    dialog.signature = in.u16();
    dialog.helpId = in.u32();
    dialog.exStyle = in.u32();
    dialog.style = in.u32();
    dialog.itemCount = in.u16();
    dialog.x = in.i16();
    dialog.y = in.i16();
    dialog.cx = in.i16();
    dialog.cy = in.i16();
    dialog.menu = in.nameOrOrdinal();
    dialog.windowClass = in.nameOrOrdinal();
    dialog.title = in.text();
    // The font fields are read unconditionally. The format stores them only when the style has
    // DS_SETFONT, which the header test requires.
    dialog.pointSize = in.u16();
    dialog.weight = in.u16();
    dialog.italic = in.u8();
    dialog.charSet = in.u8();
    dialog.face = in.text();
    for (std::uint16_t k = 0; k < dialog.itemCount; ++k) {
        // Each item starts on a four-byte boundary relative to the start of the dialog data.
        in.alignTo4();
        DialogItem item;
        item.helpId = in.u32();
        item.exStyle = in.u32();
        item.style = in.u32();
        item.x = in.i16();
        item.y = in.i16();
        item.cx = in.i16();
        item.cy = in.i16();
        item.id = in.u32();
        item.windowClass = in.nameOrOrdinal();
        item.title = in.nameOrOrdinal();
        // Creation data of this many bytes would follow and is not skipped, so later items are
        // read in the right place only while every count is 0, as the item test checks.
        item.extraCount = in.u16();
        dialog.items.push_back(item);
    }
    // Fewer than four bytes here means only padding follows the last item.
    dialog.bytesLeft = in.remaining();
    return dialog;
}

std::vector<std::uint8_t> resourceFile() { return readFile(CTRLDIALOG_RES); }

// Keeps only entries whose type is the dialog ordinal. Entries with a named type are dropped.
std::vector<Resource> dialogResources(const std::vector<std::uint8_t>& bytes)
{
    std::vector<Resource> dialogs;
    for (const Resource& resource : readResources(bytes))
        if (resource.type.isOrdinal && resource.type.ordinal == kDialogResourceType)
            dialogs.push_back(resource);
    return dialogs;
}

// Parses the first dialog found. The naming test separately requires that there is exactly one.
DialogTemplate loadDialog()
{
    const std::vector<std::uint8_t> bytes = resourceFile();
    const std::vector<Resource> dialogs = dialogResources(bytes);
    if (dialogs.empty())
        throw std::runtime_error("no dialog resource");
    return parseDialog(bytes, dialogs.front());
}

// What an item is: its class and its whole style.
struct ItemKind {
    std::uint16_t windowClass;
    std::uint32_t style;
};
constexpr ItemKind kPushButton{kButtonClass, kWsChild | kWsVisible | kWsTabStop | kBsPushButton};
constexpr ItemKind kGroupBox{kButtonClass, kWsChild | kWsVisible | kBsGroupBox};
constexpr ItemKind kLabel{kStaticClass, kWsChild | kWsVisible | kWsGroup | kSsLeft};
constexpr ItemKind kField{kEditClass,
                          kWsChild | kWsVisible | kWsBorder | kWsTabStop | kEsLeft | kEsAutoHScroll};
// Unlike kField, it has ES_READONLY and no tab stop.
constexpr ItemKind kReadOnlyField{kEditClass, kWsChild | kWsVisible | kWsBorder | kEsLeft | kEsAutoHScroll | kEsReadOnly};
constexpr ItemKind kCheckBox{kButtonClass, kWsChild | kWsVisible | kWsTabStop | kBsAutoCheckBox};

// id is signed and is compared with the stored 32-bit id after a cast to unsigned.
struct ExpectedItem {
    std::int32_t id;
    ItemKind kind;
    const char* text;
    std::int16_t x, y, cx, cy;
};

// The items as the template must hold them, from the list the template is built from.
#define EXPECTED_ITEM(id, kind, text, x, y, cx, cy) ExpectedItem{id, k##kind, text, x, y, cx, cy},
// CTRLDIALOG_ITEMS applies EXPECTED_ITEM to each item of the list, and ## pastes the kind onto k,
// so GroupBox becomes kGroupBox. Each expansion ends in a comma, which yields one array
// initializer.
const ExpectedItem kExpectedItems[] = {CTRLDIALOG_ITEMS(EXPECTED_ITEM)};
#undef EXPECTED_ITEM

TEST(DialogTemplate, IsTheOneDialogNamedCtrlDialogInPolish)
{
    const std::vector<Resource> dialogs = dialogResources(resourceFile());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(dialogs.front().name.isOrdinal);
    // Resource names are looked up without regard to case; windres keeps them upper case.
    EXPECT_EQ(dialogs.front().name.text, "CTRLDIALOG");
    EXPECT_EQ(dialogs.front().language, kPolish);
}

TEST(DialogTemplate, HeaderIsThatOfTheParametryToolWindow)
{
    const DialogTemplate dialog = loadDialog();
    // Version 1 with signature 0xFFFF is what marks the extended layout that parseDialog reads.
    EXPECT_EQ(dialog.version, 1);
    EXPECT_EQ(dialog.signature, 0xFFFF);
    EXPECT_EQ(dialog.helpId, 0u);
    EXPECT_EQ(dialog.exStyle, kWsExToolWindow);
    EXPECT_EQ(dialog.style, kDsModalFrame | kDsSetFont | kWsPopup | kWsVisible | kWsCaption | kWsSysMenu);
    // Must equal the length of the list the template is built from.
    EXPECT_EQ(dialog.itemCount, std::size(kExpectedItems));
    EXPECT_EQ(dialog.x, CTRLDIALOG_X);
    EXPECT_EQ(dialog.y, CTRLDIALOG_Y);
    EXPECT_EQ(dialog.cx, CTRLDIALOG_WIDTH);
    EXPECT_EQ(dialog.cy, CTRLDIALOG_HEIGHT);
    // The empty names mean no menu and the standard dialog class.
    EXPECT_TRUE(!dialog.menu.isOrdinal && dialog.menu.text.empty()) << "a menu";
    EXPECT_TRUE(!dialog.windowClass.isOrdinal && dialog.windowClass.text.empty()) << "a class of its own";
    EXPECT_EQ(dialog.title, "Parametry");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.weight, 0);
    EXPECT_EQ(dialog.italic, 0);
    EXPECT_EQ(dialog.charSet, 1);
    EXPECT_EQ(dialog.face, "MS Sans Serif");
}

TEST(DialogTemplate, ItemsFollowTheTableInTemplateOrder)
{
    const DialogTemplate dialog = loadDialog();
    // Asserted before the loop so that indexing kExpectedItems stays in range.
    ASSERT_EQ(dialog.items.size(), std::size(kExpectedItems));
    EXPECT_LT(dialog.bytesLeft, 4u) << "data beyond the last item";
    // Compared position by position, so reordering either the template or the list fails here even
    // when every item exists.
    for (std::size_t k = 0; k < dialog.items.size(); ++k) {
        const DialogItem& item = dialog.items[k];
        const ExpectedItem& expected = kExpectedItems[k];
        SCOPED_TRACE("item " + std::to_string(k) + " \"" + expected.text + "\"");
        EXPECT_EQ(item.id, static_cast<std::uint32_t>(expected.id));
        EXPECT_TRUE(item.windowClass.isOrdinal) << "class by name: " << item.windowClass.text;
        EXPECT_EQ(item.windowClass.ordinal, expected.kind.windowClass);
        EXPECT_EQ(item.style, expected.kind.style);
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.helpId, 0u);
        EXPECT_FALSE(item.title.isOrdinal);
        EXPECT_EQ(item.title.text, expected.text);
        EXPECT_EQ(item.x, expected.x);
        EXPECT_EQ(item.y, expected.y);
        EXPECT_EQ(item.cx, expected.cx);
        EXPECT_EQ(item.cy, expected.cy);
        EXPECT_EQ(item.extraCount, 0);
    }
}

// Uses literal values instead of the list, so a list change that moves or restyles these items
// also fails here.
TEST(DialogTemplate, ItemsAddedAfterTheOriginalOnesCloseTheDialogBelowTheButtons)
{
    const DialogTemplate dialog = loadDialog();
    EXPECT_EQ(dialog.cx, 127);
    EXPECT_EQ(dialog.cy, 312);
    struct Expected {
        std::uint32_t id;
        const char* text;
        std::uint32_t style;
        std::int16_t x, y, cx, cy;
    } expected[] = {
        {0xFFFF, "Kroki na klatke", kWsChild | kWsVisible | kBsGroupBox, 7, 226, 113, 36},
        {1020, "", kWsChild | kWsVisible | kWsBorder | kWsTabStop | kEsLeft | kEsAutoHScroll, 13, 236, 44, 13},
        {1021, "", kWsChild | kWsVisible | kWsBorder | kEsLeft | kEsAutoHScroll | kEsReadOnly, 62, 236, 52, 13},
        {0xFFFF, "kroki/klatke", kWsChild | kWsVisible | kWsGroup | kSsLeft, 13, 251, 46, 8},
        {0xFFFF, "kroki/sekunde", kWsChild | kWsVisible | kWsGroup | kSsLeft, 62, 251, 52, 8},
        {1022, "Wypelnij okno", kWsChild | kWsVisible | kWsTabStop | kBsAutoCheckBox, 9, 266, 100, 10},
        {1024, "Brzegi periodyczne", kWsChild | kWsVisible | kWsTabStop | kBsAutoCheckBox, 9, 278, 100, 10},
        {1023, "Wykres", kWsChild | kWsVisible | kWsTabStop | kBsPushButton, 7, 292, 38, 14},
    };
    // The 23 items the dialog always had come first.
    ASSERT_EQ(dialog.items.size(), 23 + std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        const DialogItem& item = dialog.items[23 + k];
        SCOPED_TRACE(expected[k].text);
        // The mask makes an id of -1 match 0xFFFF whether it is stored as 0xFFFF or 0xFFFFFFFF.
        EXPECT_EQ(item.id & 0xFFFF, expected[k].id);
        EXPECT_EQ(item.title.text, expected[k].text);
        EXPECT_EQ(item.style, expected[k].style);
        EXPECT_EQ(item.x, expected[k].x);
        EXPECT_EQ(item.y, expected[k].y);
        EXPECT_EQ(item.cx, expected[k].cx);
        EXPECT_EQ(item.cy, expected[k].cy);
    }
    // The new items are the last tab stops: the tab order of the others stays.
    std::vector<std::uint32_t> tabStops;
    // Collected in template order, which is the order in which Tab visits the controls.
    for (const DialogItem& item : dialog.items)
        if (item.style & kWsTabStop)
            tabStops.push_back(item.id);
    // 1021 is absent because the read-only field has no tab stop. 1023 comes after 1024 because
    // the button is the last item.
    const std::vector<std::uint32_t> expectedStops{1000, 1001, 1002, 1004, 1005, 1007, 1008, 1009, 1010,
                                                   1011, 1012, 1014, 1016, 1018, 1020, 1022, 1024, 1023};
    EXPECT_EQ(tabStops, expectedStops);
}

}  // namespace
