// Guards the About window: its texts, the version fallbacks, links that open only when their
// address parses, and one fixed-size window however often it is opened.
import QtQuick
import QtQuick.Controls
import QtTest
import Kivo.SettingsUi
import KivoTest

TestCase {
    id: testCase
    name: "About"
    when: windowShown
    width: 380
    height: 470
    visible: true

    Component {
        id: aboutComponent
        AboutView {
            width: 380
            height: 470
        }
    }

    function init() {
        failOnWarning(/./);
        Harness.setVersion("1.4", "27");
        Harness.setLinks("https://kivo.io", "kivo.io", "https://kivo.io/app", "kivo.io/app");
    }

    function makeAbout() {
        // Opening the product's window elsewhere takes the focus; the keys go to this one.
        testCase.Window.window.requestActivate();
        tryVerify(() => testCase.Window.window.active);
        const about = createTemporaryObject(aboutComponent, testCase);
        verify(about);
        waitForRendering(about);
        return about;
    }

    function test_texts() {
        const about = makeAbout();
        compare(findChild(about, "versionLine").text, "Version 1.4 (27)");
        compare(findChild(about, "maker").text, AboutContent.maker);
        verify(AboutContent.maker.length > 0);
        compare(findChild(about, "footer").text, AboutContent.footer);
        verify(AboutContent.developers.length > 0);
        compare(findChild(about, "makerLink").text, "kivo.io");
        compare(findChild(about, "productLink").text, "kivo.io/app");
    }

    function test_german_texts() {
        const about = makeAbout();
        const english = [AboutContent.maker, AboutContent.developers[0], AboutContent.footer];
        verify(Harness.useLocale("de_DE"));
        compare(findChild(about, "versionLine").text, "Version 1.4 (27)");
        // The build's default texts are translated; texts a build configures itself show as
        // given (a build with other KIVO_ABOUT_* values skips this part).
        if (english[2] === "Made for a tactile desktop.") {
            compare(findChild(about, "footer").text, "Gemacht für einen spürbaren Desktop.");
            compare(findChild(about, "maker").text, "Das Kivo-Projekt");
            compare(AboutContent.developers[0], "Kivo-Mitwirkende");
        }
        verify(!Harness.useLocale("C"));
        compare([AboutContent.maker, AboutContent.developers[0], AboutContent.footer], english);
    }

    function test_version_fallbacks_data() {
        return [
            { tag: "build missing", shortVersion: "1.4", build: undefined, text: "Version 1.4 (?)" },
            { tag: "both missing", shortVersion: undefined, build: undefined, text: "Version ? (?)" }
        ];
    }

    function test_version_fallbacks(data) {
        const about = makeAbout();
        Harness.setVersion(data.shortVersion, data.build);
        compare(findChild(about, "versionLine").text, data.text);
    }

    function test_logo_is_drawn_rounded() {
        const about = makeAbout();
        const logo = findChild(about, "logo");
        tryCompare(logo, "status", Image.Ready);
        compare([logo.implicitWidth, logo.implicitHeight], [120, 120]);
        // The 88-point tile sits in the middle of the 120-point image.
        const tile = logo.mapToItem(about, 16, 16);
        const shot = grabImage(about);
        const brightness = c => c.r + c.g + c.b;
        // Inside the tile, left of the dial: the dark gradient.
        verify(brightness(shot.pixel(tile.x + 8, tile.y + 44)) < 2.0, "the tile is drawn");
        // The tile's very corner lies outside the 20-point rounding: background shows.
        verify(brightness(shot.pixel(tile.x + 1, tile.y + 1)) > 2.5, "the corner is rounded");
        // Below the tile, the shadow darkens the background a little.
        const below = brightness(shot.pixel(tile.x + 44, tile.y + 88 + 3));
        const far = brightness(shot.pixel(tile.x + 44, tile.y + 88 + 15));
        verify(below < far, "shadow under the tile: " + below + " vs " + far);
    }

    function test_links_open_only_parsable_addresses() {
        Harness.setLinks("https://example.org/kivo", "example.org", "not an address", "Kivo");
        const before = Harness.openedLinks().length;
        const about = makeAbout();
        const maker = findChild(about, "makerLink");
        const product = findChild(about, "productLink");
        verify(maker.openable);
        verify(!product.openable);
        compare(product.text, "Kivo");
        compare(maker.Accessible.role, Accessible.Link);
        compare(product.Accessible.role, Accessible.StaticText);
        verify(!product.activeFocusOnTab, "plain text takes no focus");
        mouseClick(product);
        compare(Harness.openedLinks().length, before);
        mouseClick(maker);
        compare(Harness.openedLinks().slice(before), ["https://example.org/kivo"]);
        maker.forceActiveFocus();
        keyClick(Qt.Key_Space);
        compare(Harness.openedLinks().slice(before),
                ["https://example.org/kivo", "https://example.org/kivo"]);
    }

    function test_about_window_is_one_fixed_window() {
        Harness.openAboutWindow();
        // The second opening raises the shown window, which the offscreen platform cannot do.
        ignoreWarning("This plugin does not support raise()");
        Harness.openAboutWindow();
        compare(Harness.windowCount("About Kivo"), 1);
        verify(Harness.aboutWindowVisible());
        const facts = Harness.windowFacts("About Kivo");
        compare([facts.width, facts.height], [380, 470]);
        compare([facts.minimumWidth, facts.maximumWidth], [380, 380]);
        compare([facts.minimumHeight, facts.maximumHeight], [470, 470]);
        compare(facts.minimizable, false);
        compare(facts.maximizable, false);
    }
}
