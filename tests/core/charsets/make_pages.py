#!/usr/bin/env python3
"""Writes the charset test pages: for each text, the page in its charset (pages/NAME.html) and the same
page in UTF-8 without a byte-order mark (expected/NAME.html), which is what the editor must show. Python's codecs encode the
pages, so the tests compare the editor's converters with an implementation of their own.

Run it from this folder after changing a text; the pages are kept in the repository."""

import pathlib

HERE = pathlib.Path(__file__).resolve().parent

# name, language, Python codec, declaration (None: the page declares nothing), title, text
PAGES = [
    ("ru-windows-1251", "ru", "cp1251", '<meta charset="windows-1251">', "Москва",
     "Москва — столица России, крупнейший по численности населения город страны. Город расположен "
     "на реке Москве в центре Восточно-Европейской равнины. Здесь находятся Кремль, Красная площадь "
     "и Большой театр. Летом жители отдыхают в парках, а зимой катаются на коньках и лыжах. "
     "Московское метро известно красивыми станциями, украшенными мозаикой и мрамором. "
     "«Кто в Москве не бывал — красоты не видал», говорит пословица."),
    ("ru-koi8-r", "ru", "koi8_r", '<meta http-equiv="Content-Type" content="text/html; charset=koi8-r">',
     "Пушкин",
     "Пушкин родился в Москве в тысяча семьсот девяносто девятом году. Его стихи и поэмы знает "
     "каждый школьник. Он писал о любви, дружбе, свободе и родной природе. Роман в стихах "
     "\"Евгений Онегин\" называют энциклопедией русской жизни. Поэт погиб после дуэли, но его "
     "слово живёт до сих пор, и каждый год в день его рождения у памятника собираются люди."),
    ("el-windows-1253", "el", "cp1253", '<meta charset="windows-1253">', "Αθήνα",
     "Η Αθήνα είναι η πρωτεύουσα της Ελλάδας και μία από τις αρχαιότερες πόλεις του κόσμου. Στην "
     "Ακρόπολη βρίσκεται ο Παρθενώνας, ναός αφιερωμένος στη θεά Αθηνά. Κάθε χρόνο χιλιάδες "
     "επισκέπτες έρχονται για να δουν τα μνημεία και τα μουσεία της. Το κλίμα είναι ήπιο, με ζεστά "
     "καλοκαίρια και βροχερούς χειμώνες."),
    ("el-iso-8859-7", "el", "iso8859_7", "<meta charset='ISO-8859-7'>", "Θάλασσα",
     "Η θάλασσα έπαιξε πάντα μεγάλο ρόλο στη ζωή των Ελλήνων. Τα νησιά του Αιγαίου είναι γνωστά για "
     "τα λευκά σπίτια και τις γαλάζιες πόρτες. Οι ψαράδες ξεκινούν νωρίς το πρωί και επιστρέφουν "
     "με φρέσκα ψάρια. Το βράδυ οι οικογένειες τρώνε μαζί στις ταβέρνες κοντά στο λιμάνι."),
    ("cs-windows-1250", "cs", "cp1250", '<meta charset="windows-1250">', "Praha",
     "Praha je hlavní město České republiky a leží na řece Vltavě. Staré Město s orlojem a Karlův "
     "most patří k nejnavštěvovanějším místům v Evropě. Na Pražském hradě sídlí prezident "
     "republiky. Čeští spisovatelé jako Karel Čapek dali světu slovo robot. Večer se lidé "
     "scházejí v kavárnách a pivnicích, kde si povídají o všem možném až do půlnoci."),
    ("pl-iso-8859-2", "pl", "iso8859_2", '<meta http-equiv="content-type" content="text/html; charset=iso-8859-2">',
     "Kraków",
     "Kraków był przez wieki stolicą Polski i siedzibą królów. Na Wawelu stoi zamek oraz katedra, w "
     "której pochowano wielu władców. Rynek Główny należy do największych placów średniowiecznej "
     "Europy. Co godzinę z wieży Mariackiej rozbrzmiewa hejnał, przerwany w pół nuty. Studenci "
     "Uniwersytetu Jagiellońskiego spotykają się w piwnicach i kawiarniach Kazimierza."),
    ("tr-windows-1254", "tr", "cp1254", '<meta charset="windows-1254">', "İstanbul",
     "İstanbul, Avrupa ile Asya arasında köprü kuran eşsiz bir şehirdir. Boğaz'ın iki yakasında "
     "tarihi camiler, saraylar ve çarşılar bulunur. Ayasofya ile Sultanahmet Camii karşı karşıya "
     "durur. Sabahları simitçiler sokaklarda dolaşır, akşamları ise çay bahçeleri dolar. Şehrin "
     "nüfusu on beş milyonu aşmıştır ve her yıl milyonlarca turist burayı ziyaret eder."),
    ("ja-shift_jis", "ja", "cp932", '<META HTTP-EQUIV="Content-Type" CONTENT="text/html;charset=Shift_JIS">',
     "日本",
     "日本は東アジアに位置する島国で、首都は東京です。四季がはっきりしていて、春には桜が咲き、"
     "秋には紅葉が山を彩ります。京都や奈良には古い寺や神社が多く残っています。日本料理は世界中で"
     "人気があり、寿司やラーメンを食べに来る旅行者も少なくありません。新幹線を使えば、東京から"
     "大阪まで約二時間半で行くことができます。"),
    ("ja-euc-jp", "ja", "euc_jp", "<meta charset=euc-jp>", "富士山",
     "富士山は日本で最も高い山で、標高は三千七百七十六メートルです。夏の登山シーズンには、多くの人"
     "が頂上からご来光を見るために夜通し歩きます。山のふもとには五つの湖があり、湖面に映る逆さ富士"
     "はとても美しい景色として知られています。二〇一三年には世界文化遺産に登録されました。"),
    ("ja-iso-2022-jp", "ja", "iso2022_jp", '<meta charset="iso-2022-jp">', "図書館",
     "私の町には小さな図書館があります。毎週土曜日に子どもたちが集まって、絵本の読み聞かせを楽しみ"
     "ます。館長さんはとても親切で、読みたい本をいつも一緒に探してくれます。雨の日には、窓際の席で"
     "静かに小説を読むのが好きです。"),
    ("zh-gb18030", "zh-CN", "gb18030", '<meta charset="gb18030">', "北京",
     "北京是中华人民共和国的首都，也是全国的政治和文化中心。故宫曾是明清两代的皇宫，如今是世界上"
     "最大的古代宫殿建筑群。长城蜿蜒在城市北面的群山之间，每年吸引着数百万游客。胡同里的四合院保留"
     "着老北京的生活气息，人们在树荫下喝茶、下棋、聊天。"),
    ("zh-gbk", "zh-CN", "gbk", "<meta content='text/html; charset=gb2312' http-equiv='Content-Type'>", "上海",
     "上海位于长江入海口，是中国最大的经济中心之一。外滩的老建筑与浦东的摩天大楼隔江相望。每到夜晚，"
     "黄浦江两岸灯火辉煌，游船缓缓驶过。上海菜口味偏甜，小笼包和生煎包都很有名。"),
    ("zh-big5", "zh-TW", "big5", '<meta charset="big5">', "臺北",
     "臺北是臺灣最大的城市，位於北部的臺北盆地。臺北一零一曾經是世界最高的建築，每年跨年夜都會施放"
     "煙火。夜市是臺北生活的一部分，遊客可以品嚐蚵仔煎、珍珠奶茶和各種小吃。故宮博物院收藏了大量"
     "珍貴的文物與書畫。"),
    ("ko-euc-kr", "ko", "euc_kr", '<meta http-equiv="Content-Type" content="text/html; charset=euc-kr">', "서울",
     "서울은 대한민국의 수도이며 한강을 따라 펼쳐진 큰 도시입니다. 경복궁과 창덕궁 같은 옛 궁궐이 "
     "도심 곳곳에 남아 있습니다. 저녁이 되면 사람들은 시장에서 떡볶이와 김밥을 먹으며 하루를 "
     "마무리합니다. 봄에는 벚꽃이 피고 가을에는 단풍이 아름답게 물듭니다."),
    ("he-windows-1255", "he", "cp1255", '<meta charset="windows-1255">', "ירושלים",
     "ירושלים היא אחת הערים העתיקות בעולם, והיא קדושה לשלוש דתות. בעיר העתיקה נמצאים הכותל המערבי, "
     "כנסיית הקבר וכיפת הסלע. השווקים מלאים בריחות של תבלינים, פירות וקפה. בערב שבת הרחובות נעשים "
     "שקטים והמשפחות מתכנסות לארוחה משותפת."),
    ("ar-windows-1256", "ar", "cp1256", '<meta charset="windows-1256">', "القاهرة",
     "القاهرة هي عاصمة مصر وأكبر مدنها، وتقع على ضفاف نهر النيل. تشتهر المدينة بالأهرامات وأبي الهول "
     "في الجيزة القريبة. يزور المتحف المصري آلاف السياح كل يوم لمشاهدة كنوز الفراعنة. وفي المساء "
     "يجلس الناس في المقاهي لشرب الشاي والتحدث مع الأصدقاء."),
    ("fr-windows-1252", "fr", "cp1252", '<meta charset="ISO-8859-1">', "Paris",
     "Paris est la capitale de la France et l'une des villes les plus visitées au monde. On y trouve "
     "la tour Eiffel, le musée du Louvre et la cathédrale Notre-Dame, au cœur de l'île de la Cité. "
     "Les cafés et les boulangeries font partie de la vie quotidienne des Parisiens. Au printemps, "
     "les jardins du Luxembourg se couvrent de fleurs ; l'été, on se promène le long de la Seine. "
     "Un café crème coûte à peu près 3 € ; ça vaut bien une pause."),
    # Pages that begin with a byte-order mark declare nothing: the mark decides.
    ("de-utf-16le", "de", "utf-16-le+bom", None, "Berlin",
     "Berlin ist die Hauptstadt Deutschlands und mit über drei Millionen Einwohnern ihre größte Stadt. "
     "Am Brandenburger Tor endete früher die Straße Unter den Linden an der Mauer."),
    ("ja-utf-16be", "ja", "utf-16-be+bom", None, "東京",
     "東京は日本の首都で、世界でも有数の大都市です。浅草の寺や渋谷の交差点には毎日多くの人が集まります。"),
    ("uk-utf-8", "uk", "utf-8+bom", None, "Київ",
     "Київ — столиця України, одне з найдавніших міст Європи. Над Дніпром височіє Києво-Печерська лавра."),
]

MARKS = {"utf-16-le": b"\xff\xfe", "utf-16-be": b"\xfe\xff", "utf-8": b"\xef\xbb\xbf"}

TEMPLATE = """<!DOCTYPE html>
<html lang="{lang}">
<head>
{declaration}<title>{title}</title>
<link rel="stylesheet" href="style.css">
</head>
<body>
<h1>{title}</h1>
<p>{text}</p>
</body>
</html>
"""


def main():
    for folder in ("pages", "expected"):
        (HERE / folder).mkdir(exist_ok=True)
    for name, lang, codec, declaration, title, text in PAGES:
        variants = [("", "")] if declaration is None else [("-declared", declaration + "\n"), ("", "")]
        codec, _, bom = codec.partition("+")
        mark = MARKS[codec] if bom else b""
        for suffix, line in variants:
            page = TEMPLATE.format(lang=lang, declaration=line, title=title, text=text)
            (HERE / "pages" / f"{name}{suffix}.html").write_bytes(mark + page.encode(codec))
            (HERE / "expected" / f"{name}{suffix}.html").write_bytes(page.encode("utf-8"))


if __name__ == "__main__":
    main()
