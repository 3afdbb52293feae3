// Display names for shared sessions: the length rule and a random suggestion for
// people who have not chosen one.

export const DISPLAY_NAME_MAX = 40;

const ADJECTIVES =
  "Brisk Calm Clever Bright Swift Bold Keen Lucid Nimble Quiet Sharp Sunny Witty Mellow Brave Cosmic Amber Coral Jade Slate Vivid Crisp Noble Plucky".split(
    " ",
  );

const ANIMALS =
  "Otter Heron Falcon Lynx Fox Wren Marten Ibis Tapir Crane Bison Gecko Raven Koala Panther Stork Badger Mantis Orca Finch Hawk Civet Egret Vireo".split(
    " ",
  );

function pick<T>(list: T[], random: () => number): T {
  return list[Math.floor(random() * list.length)];
}

/** An adjective and an animal run together, "#" and a number from 1000 to 9999. */
export function suggestDisplayName(random: () => number = Math.random): string {
  return pick(ADJECTIVES, random) + pick(ANIMALS, random) + "#" + (1000 + Math.floor(random() * 9000));
}

/** A name is valid with 1 to 40 characters after trimming. */
export function validDisplayName(name: string): boolean {
  const n = name.trim().length;
  return n >= 1 && n <= DISPLAY_NAME_MAX;
}

export const SUGGESTION_WORDS = { adjectives: ADJECTIVES, animals: ANIMALS };
