// credits_table.cpp -- who and what made the game: our own work, the libraries,
// typefaces, soundfont and tools we build it with, and every piece of music.
#include "screens/credits_table.h"

#include "core/text_table.h"
#include "gfx/font.h"

namespace {
// Builds the fixed array of records that CreditsMode walks once, in order, to lay out its roll.
// One small constexpr function per kind of record fills the fields; null pointers and a textId of
// -1 mark what a record lacks, so no type tag is needed. Positions are not stored: CreditsMode
// adds up the heights, so the order of the records alone decides what stands above what. IsSpacer
// tells it which records are bare space and which become a CreditLine.
constexpr const char* kSeparatorPicture = "pinkcurlyline.png";
constexpr const char* kUs = "The Snufflewick developers";

// Only the id is stored; CreditLine looks the words up with GetText when it is built. The id must
// not be -1, which means no heading. The colour is a function's address, a constant, so the record
// can be built at compile time while the colour itself is fetched at each draw.
constexpr CreditRecord Heading(int textId) { return {nullptr, textId, 24, &ColorYellow, nullptr}; }
// The font height stays 0 because a CreditLine without text takes its height from the picture, and
// the null colour is not called, since only text is coloured.
constexpr CreditRecord Separator() { return {nullptr, -1, 0, nullptr, kSeparatorPicture}; }
// With neither text nor picture a CreditLine would have nothing to measure, so CreditsMode skips
// this record and adds kCreditSpacerHeight; two in a row leave 36 pixels.
constexpr CreditRecord Spacer() { return {nullptr, -1, 0, nullptr, nullptr}; }
// Keeps just the pointer, so the text must live as long as the table, as string literals do.
constexpr CreditRecord Large(const char* text) { return {text, -1, 24, &ColorWhite, nullptr}; }
constexpr CreditRecord Small(const char* text) { return {text, -1, 18, &ColorWhite, nullptr}; }

// Heading text ids.
constexpr int kManagement = TextCreditsManagement;
constexpr int kContentTeam = TextCreditsContent;
constexpr int kProgrammingTeam = TextCreditsProgramming;
constexpr int kArt = TextCreditsArt;
constexpr int kSound = TextCreditsSound;
constexpr int kMusic = TextCreditsMusic;
constexpr int kTesters = TextCreditsTesters;
constexpr int kSpecialThanks = TextCreditsThanks;
constexpr int kEnduringHours = TextCreditsThanksMore;

// Every piece of music is credited with what it plays for, its title, who
// made it and how, and its publisher.
constexpr const char* kComposed = "Composed by the Snufflewick developers";
constexpr const char* kPerformed = "Performed with the FluidR3_GM soundfont";
// With these shared lines a piece takes 24 + 24 + 18 + 18 + 18 = 102 pixels, or 120 with its
// spacer: four seconds of rolling at 30 pixels per second.
constexpr const char* kPublisher = "Snufflewick";
}  // namespace

// With a separator H pixels high, the first heading stands at 0, its separator at 24, the large
// line at 42 + H and the small one at 66 + H; two spacers then put the next heading at 120 + H.
// Keep the space after \xB7: a hex escape swallows every hex digit that follows, so a B right
// behind it would become part of the number.
const CreditRecord kCredits[] = {
    Heading(kManagement), Separator(), Spacer(),
    Large(kUs), Small("Direction and production"), Spacer(),
    Spacer(),

    Heading(kContentTeam), Separator(), Spacer(),
    Large(kUs), Small("Game design"), Spacer(),
    Large(kUs), Small("Level design"), Spacer(),
    Large(kUs), Small("Texts and tutorial"), Spacer(),
    Spacer(),

    Heading(kProgrammingTeam), Separator(), Spacer(),
    Large(kUs), Small("Programming"), Spacer(),
    Large("SDL 1.2 API (sdl12-compat)"), Small("Sam Lantinga, Ryan C. Gordon and contributors \xB7 zlib licence"), Spacer(),
    Large("SDL 2"), Small("Sam Lantinga and contributors \xB7 zlib licence"), Spacer(),
    Large("SDL_image 1.2"), Small("Sam Lantinga and contributors \xB7 zlib licence"), Spacer(),
    Large("SDL_mixer 1.2"), Small("Sam Lantinga and contributors \xB7 zlib licence"), Spacer(),
    Large("libpng"), Small("Cosmin Truta, Glenn Randers-Pehrson and contributors \xB7 libpng licence"), Spacer(),
    Large("zlib"), Small("Jean-loup Gailly and Mark Adler \xB7 zlib licence"), Spacer(),
    Large("libogg and libvorbis"), Small("Xiph.Org Foundation \xB7 BSD licence"), Spacer(),
    Spacer(),

    Heading(kArt), Separator(), Spacer(),
    Large(kUs), Small("Pictures and animation"), Spacer(),
    Large("Liberation Sans"), Small("Red Hat \xB7 SIL Open Font License 1.1"), Spacer(),
    Large("DejaVu Sans"), Small("DejaVu fonts team \xB7 Bitstream Vera licence"), Spacer(),
    Large("URW Bookman"), Small("URW++ Design and Development \xB7 AGPL 3 with font exception"), Spacer(),
    Large("FreeType"), Small("David Turner, Robert Wilhelm and Werner Lemberg \xB7 FreeType licence"), Spacer(),
    Large("Python Imaging Library (Pillow)"), Small("Fredrik Lundh, Alex Clark and contributors \xB7 HPND licence"), Spacer(),
    Large("librsvg"), Small("The GNOME project \xB7 LGPL 2 or later"), Spacer(),
    Spacer(),

    Heading(kSound), Separator(), Spacer(),
    Large(kUs), Small("Sound effects"), Spacer(),
    Large("FluidSynth"), Small("Peter Hanappe and the FluidSynth developers \xB7 LGPL 2.1"), Spacer(),
    Large("FluidR3_GM soundfont"), Small("Frank Wen \xB7 MIT licence"), Spacer(),
    Large("SoX"), Small("Chris Bagwell and contributors \xB7 GPL 2"), Spacer(),
    Large("vorbis-tools"), Small("Xiph.Org Foundation \xB7 GPL 2"), Spacer(),
    Spacer(),

    Heading(kMusic), Separator(), Spacer(),
    Large("Title Theme"), Large("Snufflewick Stomp"), Small(kComposed), Small(kPerformed), Small(kPublisher), Spacer(),
    Large("Farmer's Ranch"), Large("Barnyard Breakfast"), Small(kComposed), Small(kPerformed), Small(kPublisher), Spacer(),
    Large("African Planes"), Large("Savanna Sunrise"), Small(kComposed), Small(kPerformed), Small(kPublisher), Spacer(),
    Large("Amazon Jungle"), Large("Canopy Drums"), Small(kComposed), Small(kPerformed), Small(kPublisher), Spacer(),
    Large("Egypt"), Large("Sands of the Sphinx"), Small(kComposed), Small(kPerformed), Small(kPublisher), Spacer(),
    Large("Winter Village"), Large("Snowbound Waltz"), Small(kComposed), Small(kPerformed), Small(kPublisher), Spacer(),
    Large("Underwater"), Large("Bubbles Below"), Small(kComposed), Small(kPerformed), Small(kPublisher), Spacer(),
    Large("New York"), Large("Subway Swing"), Small(kComposed), Small(kPerformed), Small(kPublisher), Spacer(),
    Large("Cave"), Large("Echoes in the Dark"), Small(kComposed), Small(kPerformed), Small(kPublisher), Spacer(),
    Large("Mars"), Large("Red Planet Picnic"), Small(kComposed), Small(kPerformed), Small(kPublisher), Spacer(),
    Large("Ant Base"), Large("March of the Colony"), Small(kComposed), Small(kPerformed), Small(kPublisher), Spacer(),
    Large("Bonus Stage"), Large("Token Rush"), Small(kComposed), Small(kPerformed), Small(kPublisher), Spacer(),
    Large("Section Complete"), Large("Stage Clear Fanfare"), Small(kComposed), Small(kPerformed), Small(kPublisher), Spacer(),
    Large("Winning the Game"), Large("Nubby's Feast"), Small(kComposed), Small(kPerformed), Small(kPublisher), Spacer(),
    Large("Game Over"), Large("Empty Tummy"), Small(kComposed), Small(kPerformed), Small(kPublisher), Spacer(),
    Spacer(),

    Heading(kTesters), Separator(), Spacer(),
    Large(kUs), Small("Testing"), Spacer(),
    Large("GoogleTest"), Small("Google \xB7 BSD licence"), Spacer(),
    Spacer(),

    Heading(kSpecialThanks), Heading(kEnduringHours), Separator(), Spacer(),
    Large("Everyone who plays Snufflewick"), Spacer(),
    Large("The free software community"), Spacer(),
    Large("The Debian project"),
};

// The length must be worked out here, where the initialiser fixes it: the header declares kCredits
// without a bound, so sizeof cannot be used on it elsewhere.
const int kCreditCount = static_cast<int>(sizeof(kCredits) / sizeof(kCredits[0]));

// Tests the pointers and the id only; font height and colour play no part.
bool IsSpacer(const CreditRecord& record) {
    return !record.text && record.textId == -1 && !record.pictureName;
}
