/*
 * Gives each shop setting's stored name as a compile-time QStringView constant, grouped by the
 * section of the information file it lives in. A name with a slash addresses one key inside a
 * section; a name without one (ShopAbout, PostalAddress, MetaKeywords, SpecialsAbout, OrderInfo,
 * SendText, CompletionText) is a whole section that is read as lines. Each constant is an inline
 * constexpr view of a UTF-16 literal, so every translation unit shares one definition, nothing
 * runs at start-up, and the view cannot outlive its text. A name that still holds {S} is not a
 * usable key as it stands: it has to go through ShopSettings' accessors, which put the side letter
 * in its place.
 */
#pragma once

#include <QStringView>

// The names of the shop settings that the code reads and writes, for ShopSettings' accessors: "Section/Key", or the
// section name of a Lines setting. "{S}" stands for the side letter; the accessors put in the side they are given.
// ShopSettingKeys holds every key with its kind, default and written order; the settings tests check each name here
// against it. The texts are the information files' own keys, spelled as the files have them.
namespace zt::setting {

// The front page (section Shop).
inline constexpr QStringView ShopTitle = u"Shop/PTitle";
// The six inserts are six separate fixed keys whose number is part of the key text, so a seventh
// would need its own constant here and its own entry in ShopSettingKeys.
inline constexpr QStringView ShopInsert1 = u"Shop/Html1";
inline constexpr QStringView ShopInsert2 = u"Shop/Html2";
inline constexpr QStringView ShopInsert3 = u"Shop/Html3";
inline constexpr QStringView ShopInsert4 = u"Shop/Html4";
inline constexpr QStringView ShopInsert5 = u"Shop/Html5";
inline constexpr QStringView ShopInsert6 = u"Shop/Html6";
inline constexpr QStringView CompanyTitle = u"Shop/Company";
inline constexpr QStringView CompanyTitleColour = u"Shop/CompanyTxt";
inline constexpr QStringView CompanyLogo = u"Shop/Logo";
inline constexpr QStringView LogoPosition = u"Shop/LogoPos";
// A Lines setting: the section named Shop About holds the text itself, and its colour is the key
// AboutTxt inside that same section, so both names share the section part and renaming one without
// the other splits them apart.
inline constexpr QStringView ShopAbout = u"Shop About";
inline constexpr QStringView ShopAboutColour = u"Shop About/AboutTxt";
inline constexpr QStringView RetailButton = u"Shop/Retail";
inline constexpr QStringView RetailButtonBackground = u"Shop/RetailBG";
inline constexpr QStringView ResellerButton = u"Shop/Reseller";
inline constexpr QStringView ResellerButtonBackground = u"Shop/ResellerBG";
inline constexpr QStringView InfoLeftText = u"Shop/Left";
inline constexpr QStringView InfoLeftColour = u"Shop/LeftTxt";
inline constexpr QStringView ShopEmail = u"Shop/EMail";
inline constexpr QStringView InfoClickText = u"Shop/Click";
inline constexpr QStringView InfoRightText = u"Shop/Right";
inline constexpr QStringView InfoRightColour = u"Shop/RightTxt";
// PostalHeadingColour and PostalAddressColour both use the key text PostalTxt, but one sits in
// section Shop and the other in section Shop Postal, so they are two distinct settings; only the
// section part keeps them apart.
inline constexpr QStringView PostalHeading = u"Shop/Postal";
inline constexpr QStringView PostalHeadingColour = u"Shop/PostalTxt";
inline constexpr QStringView PostalAddress = u"Shop Postal";
inline constexpr QStringView PostalAddressColour = u"Shop Postal/PostalTxt";
inline constexpr QStringView ShopBackgroundImage = u"Shop/BGImage";
inline constexpr QStringView ShopBackgroundColour = u"Shop/BGCol";
inline constexpr QStringView ShopTextColour = u"Shop/TxtCol";
inline constexpr QStringView ShopLinkColour = u"Shop/LnkCol";
inline constexpr QStringView ShopVisitedLinkColour = u"Shop/VLnkCol";
inline constexpr QStringView ShopActiveLinkColour = u"Shop/ALnkCol";
inline constexpr QStringView ServerUrl = u"Shop/ServerURL";
inline constexpr QStringView FrontPageFile = u"Shop/File";
inline constexpr QStringView ResellerFolder = u"Shop/RDir";
inline constexpr QStringView PasswordPrompt = u"Shop/TxtPW";
inline constexpr QStringView ResellerPasswordRequired = u"Shop/ReqPW";
inline constexpr QStringView MetaDescription = u"Shop/MetaDesc";
// Unlike MetaDescription, which is a single key in section Shop, the keywords are a Lines setting
// in their own section Shop Meta, one entry per line.
inline constexpr QStringView MetaKeywords = u"Shop Meta";

// The navigation frame and the cart messages, per side (section Frame).
inline constexpr QStringView NavPageTitle = u"Frame/{S}PTitle";
// From here on each name holds {S} once, just after the section part; the accessor replaces it
// with the side letter it is given, so this name becomes Frame/ followed by that letter and
// MaxCart, and each side keeps its own value under the one constant.
inline constexpr QStringView CartSize = u"Frame/{S}MaxCart";
inline constexpr QStringView NavBackgroundImage = u"Frame/{S}BGImage";
inline constexpr QStringView NavBackgroundColour = u"Frame/{S}BGCol";
inline constexpr QStringView NavTextColour = u"Frame/{S}TxtCol";
inline constexpr QStringView NavLinkColour = u"Frame/{S}LnkCol";
inline constexpr QStringView NavVisitedLinkColour = u"Frame/{S}VLnkCol";
// This key text is {S}AVLnkCol, not the {S}ALnkCol that the other pages' active-link colours use;
// because the texts must be the information files' own keys, bringing it into line with the others
// would read and write a different key.
inline constexpr QStringView NavActiveLinkColour = u"Frame/{S}AVLnkCol";
inline constexpr QStringView NavFrameHeight = u"Frame/{S}Height";
inline constexpr QStringView NavInstruction = u"Frame/{S}Instruct";
inline constexpr QStringView NavInstructionColour = u"Frame/{S}InstructTxt";
inline constexpr QStringView NavInstructionBackground = u"Frame/{S}InstructBG";
inline constexpr QStringView GotoButton = u"Frame/{S}Goto";
inline constexpr QStringView CheckoutButton = u"Frame/{S}CheckOut";
inline constexpr QStringView CheckoutButtonBackground = u"Frame/{S}CheckOutBG";
inline constexpr QStringView EmptyCartButton = u"Frame/{S}Empty";
inline constexpr QStringView LeaveShopButton = u"Frame/{S}Leave";
inline constexpr QStringView ViewCartButton = u"Frame/{S}View";
inline constexpr QStringView CartFullMessage = u"Frame/{S}Full";
inline constexpr QStringView CartQuantityMessage = u"Frame/{S}Qty";
inline constexpr QStringView CartAddedMessage1 = u"Frame/{S}Added1";
inline constexpr QStringView CartAddedMessage2 = u"Frame/{S}Added2";
inline constexpr QStringView CartAddedMessage3 = u"Frame/{S}Added3";
inline constexpr QStringView CartEmptyMessage = u"Frame/{S}IsEmpty";

// The category and specials pages (ShopSettingKeys::kCategorySection); all but the specials picture per side.
inline constexpr QStringView SpecialsPicture = u"Spec/Pic";
// SpecialsPicture just above has no {S}, so both sides share one specials picture, while this name
// and every one after it in the section keeps a separate value per side.
inline constexpr QStringView GridTitle = u"Spec/{S}Title";
inline constexpr QStringView GridTitleColour = u"Spec/{S}TitleTxt";
inline constexpr QStringView GridTitleBackground = u"Spec/{S}TitleBG";
inline constexpr QStringView GridCodeHeading = u"Spec/{S}HCode";
inline constexpr QStringView GridQtyHeading = u"Spec/{S}HQty";
inline constexpr QStringView GridProductHeading = u"Spec/{S}HProd";
inline constexpr QStringView GridExTaxHeading = u"Spec/{S}HEx";
inline constexpr QStringView GridIncTaxHeading = u"Spec/{S}HInc";
inline constexpr QStringView AddButton = u"Spec/{S}DAdd";
inline constexpr QStringView CategoryInsert1 = u"Spec/{S}Html1";
inline constexpr QStringView CategoryInsert2 = u"Spec/{S}Html2";
// The side is part of the section name itself, so each side has its own Lines section; the colour
// name below carries {S} twice, in the section and in the key, and both have to be replaced for
// the name to reach that section's key.
inline constexpr QStringView SpecialsAbout = u"Spec {S}About";
inline constexpr QStringView SpecialsAboutColour = u"Spec {S}About/{S}AboutTxt";
inline constexpr QStringView CategoryBackgroundImage = u"Spec/{S}BGImage";
// The colour keys of these pages end in BG (BGColBG, TxtColBG and the like), unlike the BGCol and
// TxtCol of the other pages; they have to stay exactly as written for the files' values to be
// found.
inline constexpr QStringView CategoryBackgroundColour = u"Spec/{S}BGColBG";
inline constexpr QStringView CategoryTextColour = u"Spec/{S}TxtColBG";
inline constexpr QStringView CategoryLinkColour = u"Spec/{S}LnkColBG";
inline constexpr QStringView CategoryVisitedLinkColour = u"Spec/{S}VLnkColBG";
inline constexpr QStringView CategoryActiveLinkColour = u"Spec/{S}ALnkColBG";

// The checkout page, per side (section COut).
inline constexpr QStringView CheckoutBackgroundImage = u"COut/{S}BGImage";
inline constexpr QStringView CheckoutBackgroundColour = u"COut/{S}BGCol";
inline constexpr QStringView CheckoutTextColour = u"COut/{S}TxtCol";
inline constexpr QStringView CheckoutLinkColour = u"COut/{S}LnkCol";
inline constexpr QStringView CheckoutVisitedLinkColour = u"COut/{S}VLnkCol";
inline constexpr QStringView CheckoutActiveLinkColour = u"COut/{S}ALnkCol";
inline constexpr QStringView CheckoutInsert1 = u"COut/{S}Html1";
inline constexpr QStringView CheckoutInsert2 = u"COut/{S}Html2";
inline constexpr QStringView CheckoutInsert3 = u"COut/{S}Html3";
inline constexpr QStringView CheckoutInsert4 = u"COut/{S}Html4";
inline constexpr QStringView DetailsTitle = u"COut/{S}PDTitle";
inline constexpr QStringView DetailsTitleColour = u"COut/{S}PDTitleTxt";
inline constexpr QStringView DetailsEmailTitle = u"COut/{S}PDEMail";
inline constexpr QStringView DetailsLabelColour = u"COut/{S}PDCol";
inline constexpr QStringView PaymentMethodsTitle = u"COut/{S}PMTitle";
inline constexpr QStringView DeliveryMethodsTitle = u"COut/{S}DMTitle";
inline constexpr QStringView OrderInfoHeading = u"COut/{S}OIHead";
inline constexpr QStringView OrderInfoHeadingColour = u"COut/{S}OIHeadTxt";
// Same shape as SpecialsAbout: a per-side Lines section, whose colour key inside it carries the
// side letter again.
inline constexpr QStringView OrderInfo = u"COut {S}About";
inline constexpr QStringView OrderInfoColour = u"COut {S}About/{S}OInfoTxt";
inline constexpr QStringView ToOrderHeading = u"COut/{S}ToOrder";
inline constexpr QStringView ToOrderHeadingColour = u"COut/{S}ToOrderTxt";
inline constexpr QStringView ToOrderHeadingBackground = u"COut/{S}ToOrderBG";
inline constexpr QStringView CompleteButton = u"COut/{S}Complete";
inline constexpr QStringView CompleteButtonBackground = u"COut/{S}CompleteBG";
inline constexpr QStringView ClearButton = u"COut/{S}Clear";
inline constexpr QStringView ClearButtonBackground = u"COut/{S}ClearBG";
inline constexpr QStringView CheckoutCancelButton = u"COut/{S}Cancel";
inline constexpr QStringView CheckoutCancelButtonBackground = u"COut/{S}CancelBG";
inline constexpr QStringView TaxQuestion = u"COut/{S}TaxTitle";
inline constexpr QStringView TaxAnswerYes = u"COut/{S}TaxYes";
inline constexpr QStringView TaxAnswerNo = u"COut/{S}TaxNo";
inline constexpr QStringView NoMethodSelectedMessage = u"COut/{S}NoneSelected";

// The order summary, per side (section COrd).
inline constexpr QStringView OrderBackgroundImage = u"COrd/{S}BGImage";
inline constexpr QStringView OrderBackgroundColour = u"COrd/{S}BGCol";
inline constexpr QStringView OrderTextColour = u"COrd/{S}TxtCol";
inline constexpr QStringView OrderLinkColour = u"COrd/{S}LnkCol";
inline constexpr QStringView OrderVisitedLinkColour = u"COrd/{S}VLnkCol";
inline constexpr QStringView OrderActiveLinkColour = u"COrd/{S}ALnkCol";
inline constexpr QStringView OrderGridTitle = u"COrd/{S}Title";
inline constexpr QStringView OrderExTaxHeading = u"COrd/{S}HEx";
inline constexpr QStringView OrderTaxHeading = u"COrd/{S}HTax";
inline constexpr QStringView OrderTotalHeading = u"COrd/{S}HTotal";
inline constexpr QStringView SubTotalCaption = u"COrd/{S}CapSub";
inline constexpr QStringView OrderQtyHeading = u"COrd/{S}HQty";
inline constexpr QStringView OrderDetailsHeading = u"COrd/{S}PDHead";
inline constexpr QStringView OrderDetailsHeadingColour = u"COrd/{S}PDHeadTxt";
inline constexpr QStringView OrderDetailsCaptionColour = u"COrd/{S}PDCapsTxt";
inline constexpr QStringView OrderDetailsValueColour = u"COrd/{S}PDValuesTxt";
inline constexpr QStringView RemoveLink = u"COrd/{S}Remove";
// A per-side Lines section again; its colour key sits inside that same section and also carries
// the side letter.
inline constexpr QStringView SendText = u"COrd {S}Send";
inline constexpr QStringView SendTextColour = u"COrd {S}Send/{S}SendMsgTxt";
inline constexpr QStringView SendPrompt = u"COrd/{S}SBMsg";
inline constexpr QStringView SendPromptColour = u"COrd/{S}SBMsgTxt";
inline constexpr QStringView SendPromptBackground = u"COrd/{S}SBMsgBG";
inline constexpr QStringView SendButton = u"COrd/{S}SBTitle";
inline constexpr QStringView SendButtonBackground = u"COrd/{S}SBTitleBG";
inline constexpr QStringView CancelPrompt = u"COrd/{S}CBMsg";
inline constexpr QStringView CancelPromptColour = u"COrd/{S}CBMsgTxt";
inline constexpr QStringView CancelPromptBackground = u"COrd/{S}CBMsgBG";
inline constexpr QStringView OrderCancelButton = u"COrd/{S}CBTitle";
inline constexpr QStringView OrderCancelButtonBackground = u"COrd/{S}CBTitleBG";

// The order script (section CGI).
inline constexpr QStringView ScriptPath = u"CGI/ScriptPath";
// None of the order script's names holds {S}: its paths, script name and addresses form one
// setting shared by both sides.
inline constexpr QStringView PerlPath = u"CGI/Perl";
inline constexpr QStringView SendmailPath = u"CGI/SendMail";
inline constexpr QStringView OrderScript = u"CGI/ScriptName";
inline constexpr QStringView OrderEmail = u"CGI/EMail";
inline constexpr QStringView OrderFilePath = u"CGI/OrderFilePath";
inline constexpr QStringView BigPondUserName = u"CGI/BPUserName";
inline constexpr QStringView BigPondResponseUrl = u"CGI/BPResponseURL";
inline constexpr QStringView SendmailOption = u"CGI/OpenMailLine";

// Where a publish puts the shop (section Publish).
inline constexpr QStringView PublishProtocol = u"Publish/Protocol";
// No name in this section holds a password: PublishTarget::fromSettings leaves the password empty,
// so the password never comes from these keys and is never written under them.
inline constexpr QStringView PublishHost = u"Publish/Host";
inline constexpr QStringView PublishPort = u"Publish/Port";
inline constexpr QStringView PublishUser = u"Publish/User";
inline constexpr QStringView PublishShopFolder = u"Publish/ShopFolder";
inline constexpr QStringView PublishScriptFolder = u"Publish/ScriptFolder";
inline constexpr QStringView PublishAuth = u"Publish/Auth";
inline constexpr QStringView PublishKeyFile = u"Publish/KeyFile";
// There is no key for the SSH known-hosts file in this section, so a target built from the
// settings keeps knownHostsFile empty, which RemoteHost reads as the home folder's
// .ssh/known_hosts.
inline constexpr QStringView PublishCaFile = u"Publish/CaFile";

// The confirmation page, per side (section CRtn).
inline constexpr QStringView ConfirmationBackgroundImage = u"CRtn/{S}BGImage";
inline constexpr QStringView ConfirmationBackgroundColour = u"CRtn/{S}BGCol";
inline constexpr QStringView ConfirmationTextColour = u"CRtn/{S}TxtCol";
inline constexpr QStringView ConfirmationLinkColour = u"CRtn/{S}LnkCol";
inline constexpr QStringView ConfirmationVisitedLinkColour = u"CRtn/{S}VLnkCol";
inline constexpr QStringView ConfirmationActiveLinkColour = u"CRtn/{S}ALnkCol";
inline constexpr QStringView ConfirmationDetailsHeading = u"CRtn/{S}PDHead";
inline constexpr QStringView ConfirmationDetailsHeadingColour = u"CRtn/{S}PDHeadTxt";
// The completion text is a Lines section per side; as with the other such sections, both {S} in
// the colour's name must be replaced.
inline constexpr QStringView CompletionText = u"CRtn {S}Comp";
inline constexpr QStringView CompletionTextColour = u"CRtn {S}Comp/{S}CompMsgTxt";
inline constexpr QStringView LeavePrompt = u"CRtn/{S}LBMsg";
inline constexpr QStringView LeavePromptColour = u"CRtn/{S}LBMsgTxt";
inline constexpr QStringView LeavePromptBackground = u"CRtn/{S}LBMsgBG";
inline constexpr QStringView LeaveButton = u"CRtn/{S}LBTitle";
inline constexpr QStringView LeaveButtonBackground = u"CRtn/{S}LBTitleBG";
inline constexpr QStringView ReturnPage = u"CRtn/{S}RtnPage";

// Prices, tax and pictures (section COther).
inline constexpr QStringView ShowExTaxPrices = u"COther/ShowEx";
// Like every other name in section COther, this one has no {S}, so each of these choices holds for
// the whole shop rather than for one side.
inline constexpr QStringView CreateResellerShop = u"COther/RCreate";
inline constexpr QStringView ShowTaxSeparately = u"COther/TaxSep";
inline constexpr QStringView TaxOnShipping = u"COther/TaxSH";
inline constexpr QStringView ShippingTaxRate = u"COther/SHRate";
inline constexpr QStringView PageFileExtension = u"COther/FileExt";
inline constexpr QStringView ResellerUsesRetailThumbnails = u"COther/UseSameThumb";
inline constexpr QStringView ResellerUsesRetailCategoryPictures = u"COther/UseSameCatPics";
inline constexpr QStringView CategoryPictureDisplay = u"COther/ShowBothCatPics";

// The page styles (section CAlternative).
inline constexpr QStringView CategoryDisplayStyle = u"CAlternative/CatDispType";
// Both style names lack {S}, so the category display and the navigation frame style are one choice
// shared by both sides, even though the frame's own colours and texts above are per side.
inline constexpr QStringView NavFrameStyle = u"CAlternative/NavFrameStyle";

// The shop for today's browsers (section Modern, per side): all off in an information file that lacks them.
inline constexpr QStringView KeepBag = u"Modern/{S}KeepBag";
// Each switch in this section is per side, so one side can take these pages while the other keeps
// its former ones.
inline constexpr QStringView PhonePages = u"Modern/{S}Phone";
inline constexpr QStringView AccessiblePages = u"Modern/{S}Access";
// The reseller side's switch also covers the front page's trade entry.
inline constexpr QStringView ShopperComfort = u"Modern/{S}Comfort";
// The messages from here on are texts rather than switches, and still per side, so each side can
// word them differently.
inline constexpr QStringView BagDroppedNotice = u"Modern/{S}Dropped";
inline constexpr QStringView EmptyBagQuestion = u"Modern/{S}AskEmpty";
inline constexpr QStringView MissingDetailMessage = u"Modern/{S}Missing";
inline constexpr QStringView BadEmailMessage = u"Modern/{S}BadEMail";
// The front page's trade entry: the reseller side's text.
inline constexpr QStringView WrongPassword = u"Modern/{S}WrongPW";

} // namespace zt::setting
