"""What the save scripts share: a headless seeded game, the seeds they start from, and the save read
back as plain rows. Imported by scripts/fault-test and scripts/powercut-test."""
import os
import sqlite3
import subprocess
import sys

EPOCH = "1767225600"
SAVE = "kobar.db"
SIDE_FILES = ("", "-wal", "-shm", "-journal")

# A player who has finished all forty levels with coins and gold to spend: the run starts the
# campaign over, buys upgrades, and wins and loses battles.
RETURNING_SQL = """
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10)
  INSERT OR REPLACE INTO level_completion
    SELECT w || '_level' || i, 1 FROM n,
      (SELECT 'worldA_ID' AS w UNION SELECT 'worldB_ID' UNION SELECT 'worldC_ID' UNION SELECT 'worldD_ID');
  UPDATE store_balances SET balance = 3000 WHERE item_id = 'coins';
  UPDATE store_balances SET balance = 40 WHERE item_id = 'gold';
"""


def write_config(work):
    """No profile server: the run is the same every time."""
    path = os.path.join(work, "config.json")
    with open(path, "w") as f:
        f.write('{"profileServerBaseUrl": "offline"}\n')
    return path


def game_starts(game, config, work, script):
    """Whether the game plays a frame at all; if not, one line saying why (its last words), so a
    game that cannot start is not taken for a save that lost everything."""
    folder = os.path.join(work, "starts")
    run = subprocess.run(game_command(game, config, folder, 1, autoplay=False), stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, errors="replace")
    if run.returncode == 0:
        return True
    last = ([line for line in run.stdout.splitlines() if line.strip()] or ["no output"])[-1]
    print("%s: the game does not start (exit %d): %s" % (script, run.returncode, last), file=sys.stderr)
    return False


def game_command(game, config, data_dir, frames, autoplay=True):
    cmd = [game, "--headless", "--config", config, "--epoch", EPOCH, "--frames", str(frames),
           "--data-dir", data_dir]
    if autoplay:
        cmd += ["--autoplay", "--campaign"]
    return cmd


def make_seed(game, config, folder, kind):
    """`new`: no save at all; `returning`: the player above."""
    os.makedirs(folder, exist_ok=True)
    if kind == "new":
        return
    subprocess.run(game_command(game, config, folder, 1, autoplay=False), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    db = sqlite3.connect(os.path.join(folder, SAVE))
    db.executescript(RETURNING_SQL)
    db.commit()
    db.close()


def save_files(folder):
    return [os.path.join(folder, SAVE + s) for s in SIDE_FILES]


def read_state(path):
    """Every row of every table, in order, or None when the file cannot be read; with the verdict
    of integrity_check."""
    if not os.path.exists(path):
        return "missing", None
    try:
        db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
        verdict = db.execute("PRAGMA integrity_check").fetchone()[0]
        tables = [r[0] for r in db.execute(
            "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")]
        rows = {t: sorted(db.execute('SELECT * FROM "%s"' % t).fetchall(), key=repr) for t in tables}
        db.close()
        return verdict, rows
    except sqlite3.DatabaseError as e:
        return "unreadable (%s)" % e, None


def summary(rows):
    """The numbers a player cares about, for reports."""
    if rows is None:
        return "nothing"
    def get(table, key, column=1):
        for r in rows.get(table, []):
            if r[0] == key:
                return r[column]
        return 0
    levels = sum(1 for r in rows.get("level_completion", []) if r[1] == 1)
    kills = get("settings", "total_number_of_kills", 2)
    return "coins %s, gold %s, levels %d, kills %s" % (get("store_balances", "coins"),
                                                       get("store_balances", "gold"), levels, kills)


# The numbers each game event moves, read from the save: coins, gold, levels completed, the sum
# of the upgrade indices, the kill count, the steps of the four kill achievements.
STATE_SQL = """
  SELECT (SELECT balance FROM store_balances WHERE item_id = 'coins'),
    (SELECT balance FROM store_balances WHERE item_id = 'gold'),
    (SELECT count(*) FROM level_completion WHERE completed = 1),
    (SELECT 70 + ifnull(sum(value - 10), 0) FROM settings
       WHERE key IN ('arrow','spear','sling','fireball','ice','sango','wall')),
    (SELECT ifnull((SELECT value FROM settings WHERE key = 'total_number_of_kills'), 0)),
    (SELECT ifnull((SELECT steps FROM achievements WHERE id = 'kobar.achievement.kill1'), 0)),
    (SELECT ifnull((SELECT steps FROM achievements WHERE id = 'kobar.achievement.kill2'), 0)),
    (SELECT ifnull((SELECT steps FROM achievements WHERE id = 'kobar.achievement.kill3'), 0)),
    (SELECT ifnull((SELECT steps FROM achievements WHERE id = 'kobar.achievement.kill4'), 0))
"""

# Prices of the armoury's goods, by item id.
PRICES = {}
for _family, _currency, _amounts in [("Sling_", "coins", [100, 200, 300, 400, 500]),
                                     ("Spear_", "coins", [100, 200, 300, 400, 500]),
                                     ("Arrow_", "coins", [2000, 4000, 8000, 10000, 12000, 15000, 20000]),
                                     ("fireball_", "gold", [10, 15, 20, 25, 40]),
                                     ("ice_", "gold", [10, 15, 20, 25, 40]),
                                     ("idol_", "gold", [10, 15, 20, 25, 40]),
                                     ("wall", "gold", [50, 50, 100, 150, 200])]:
    for _i, _a in enumerate(_amounts):
        PRICES[_family + str(_i + 1)] = (_currency, _a)
KILL_TOTALS = (10, 100, 500, 2000)


def state_of(db):
    """STATE_SQL's numbers from an open connection, as a tuple of ints (None for a missing one)."""
    return tuple(None if v is None else int(v) for v in db.execute(STATE_SQL).fetchone())


def states_from_log(log_path, start):
    """Every state the save passes through, in order, from the state it starts in and the game's log
    of the events it booked; the count of each kind of event; and the kind of event that led to
    each state (None for the first)."""
    import re
    coins, gold, done, indices, kills = start[:5]
    arrow_kills = start[8]  # the one with the largest total counts every kill so far
    battle_kills = 0
    steps = lambda: tuple(min(arrow_kills, t) for t in KILL_TOTALS)
    states = [tuple(start)]
    kinds = [None]
    events = {"restart": 0, "purchase": 0, "victory": 0, "breach": 0, "kill": 0}
    for line in open(log_path, errors="replace"):
        m = re.search(r"EnemyWeight: ([0-9.]+)", line)
        if line.startswith("LevelManager: the campaign starts over"):
            done = 0
            kind = "restart"
        elif m:
            coins += int(float(m.group(1)) * 2)
            battle_kills += 1
            arrow_kills += 1
            kind = "kill"
        elif (v := re.match(r"GameHUD: victory pays (\d+) coins and (\d+) gold", line)):
            coins += int(v.group(1))
            gold += int(v.group(2))
            done += 1
            kills += battle_kills
            battle_kills = 0
            kind = "victory"
        elif line.startswith("GameHUD: breach"):
            kills += battle_kills
            battle_kills = 0
            kind = "breach"
        elif (b := re.match(r"Market: bought (\S+)", line)):
            currency, amount = PRICES[b.group(1)]
            if currency == "coins":
                coins -= amount
            else:
                gold -= amount
            indices += 10
            kind = "purchase"
        else:
            continue
        events[kind] += 1
        kinds.append(kind)
        states.append((coins, gold, done, indices, kills) + steps())
    return states, events, kinds
