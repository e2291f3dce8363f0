#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the sample word lists shipped with the program (app/samples/).

Tangomasu-sample.tmd  a puzzle data file: 80 lines, the 40 words and then the 40 hints,
                      CP932, CR LF after every line (what the program's own save writes).
Tangomasu-sample.tmw  a word file in the earlier version's form, to try the import on: the
                      words and then the hints, each between double quotes.

Every word is at most six full-width characters, so it fits the 12-byte answer box.
Run from anywhere: python3 tools/make_samples.py
"""

import pathlib

ROWS = 40

EVERYDAY = [
    ("りんご", "赤くて丸い果物。青森県の名産"),
    ("でんしゃ", "線路の上を走る乗り物"),
    ("とけい", "時間を教えてくれる道具"),
    ("かさ", "雨の日にさして歩くもの"),
    ("めがね", "よく見えるように目の前にかけるもの"),
    ("れいぞうこ", "食べ物を冷やしておく台所の電化製品"),
    ("えんぴつ", "字を書く道具。けずって使う"),
    ("ほうき", "床のごみをはく掃除道具"),
    ("たまご", "ニワトリが産む。目玉焼きの材料"),
    ("はみがき", "毎日、歯をきれいにすること"),
    ("でんわ", "遠くの人と話ができる機械"),
    ("テレビ", "ニュースやドラマを見る家電"),
    ("しんぶん", "毎朝とどく、ニュースが書かれた紙"),
    ("じてんしゃ", "二つの車輪でペダルをこぐ乗り物"),
    ("ゆうびん", "手紙やはがきを届けるしくみ"),
    ("せんたく", "よごれた服を洗うこと"),
    ("おにぎり", "ごはんを三角に握ったもの"),
    ("みそしる", "みそで作る日本のスープ"),
    ("ふとん", "床に敷いて寝る寝具"),
    ("まくら", "寝るときに頭をのせるもの"),
    ("かばん", "荷物を入れて持ち歩くもの"),
    ("さいふ", "お金を入れておくもの"),
    ("くつした", "靴をはく前に足にはくもの"),
    ("ぼうし", "頭にかぶって日差しをよける"),
    ("カレンダー", "日付と曜日がひと目でわかる表"),
    ("ともだち", "いっしょに遊ぶ仲のよい人"),
    ("がっこう", "子どもたちが勉強に通うところ"),
    ("としょかん", "本を借りて読むことができる建物"),
    ("こうえん", "すべり台やブランコがある広場"),
    ("スーパー", "食べ物や日用品を売る大きな店"),
    ("ぎゅうにゅう", "牛からとれる白い飲み物"),
    ("あさごはん", "一日の最初の食事"),
    ("おふろ", "お湯につかって体を温めるところ"),
    ("かぎ", "ドアを開け閉めするための小さな道具"),
    ("はさみ", "紙や布を切る道具"),
    ("せっけん", "手を洗うときに泡立てるもの"),
]

ANIMALS = [
    ("いぬ", "ワンワンとほえる"),
    ("ねこ", "ニャーと鳴く"),
    ("うさぎ", "耳が長く、ぴょんぴょんはねる"),
    ("ぞう", "鼻が長い大きな動物"),
    ("きりん", "首がとても長い"),
    ("ライオン", "たてがみのある百獣の王"),
    ("パンダ", "白と黒で、ササを食べる"),
    ("さる", "木登りが得意でバナナが好き"),
    ("くま", "冬ごもりをする大きな動物"),
    ("ぶた", "ブーブーと鳴く"),
    ("うし", "モーと鳴き、牛乳をくれる"),
    ("うま", "人を乗せて走る。ヒヒーンと鳴く"),
    ("ひつじ", "この毛から毛糸を作る"),
    ("にわとり", "コケコッコーと朝に鳴く"),
    ("かえる", "ケロケロと鳴く、池の生き物"),
    ("かめ", "甲らを背負い、ゆっくり歩く"),
    ("ペンギン", "空を飛べない南極の鳥"),
    ("いるか", "海にすむ、頭のよい生き物"),
    ("くじら", "海でいちばん大きな生き物"),
    ("たこ", "足が八本ある海の生き物"),
    ("りす", "ほおぶくろにどんぐりをためる"),
    ("ふくろう", "夜に活動し、ホーホーと鳴く鳥"),
    ("コアラ", "ユーカリの葉を食べるオーストラリアの動物"),
    ("カンガルー", "おなかの袋で子どもを育てる"),
    ("しまうま", "白と黒のしま模様の馬"),
    ("とら", "黄色に黒いしまの大きなネコのなかま"),
]


def cp932(text):
    return text.encode("cp932")  # raises on a character without a code


def check(words):
    assert len({w for w, _ in words}) == len(words), "duplicate word"
    for word, hint in words:
        assert len(cp932(word)) <= 12, word
        assert hint, word


def tmd_bytes(words):
    assert 30 <= len(words) <= ROWS
    cells = [w for w, _ in words] + [""] * (ROWS - len(words))
    cells += [h for _, h in words] + [""] * (ROWS - len(words))
    return b"".join(cp932(c) + b"\r\n" for c in cells)


def tmw_bytes(words):
    lines = [w for w, _ in words] + [h for _, h in words]
    return b"".join(b'"' + cp932(line) + b'"\r\n' for line in lines)


def main():
    out = pathlib.Path(__file__).resolve().parent.parent / "app" / "samples"
    out.mkdir(parents=True, exist_ok=True)
    check(EVERYDAY)
    check(ANIMALS)
    (out / "Tangomasu-sample.tmd").write_bytes(tmd_bytes(EVERYDAY))
    (out / "Tangomasu-sample.tmw").write_bytes(tmw_bytes(ANIMALS))


if __name__ == "__main__":
    main()
